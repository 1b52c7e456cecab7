// The computer at the other side of every fight: while the player lets it, it plays each
// fight's second hero, answering that hero's bonus questions with the game's own choice (the
// number the game's computer would answer, asked of the game only when the computer owes an
// answer: working it out plays the rest of the fight). The answer is
// typed as the keys would type it (Ctrl-U, the number, Enter), after a beat the player can
// follow, so the transcript, the board, the kept lines, Undo and Share take it as any typed
// answer.
//
// VersusComputer is the logic, without a DOM; createVersusComputer puts it on the page.

// Long enough to see the question before its answer, short enough not to wait on.
export const beat = 500;
const eraseLine = "\x15";

export class VersusComputer {
    // type(text): types as the keys do. later(run, ms) and cancel(handle): a timer.
    // onChange(): told when state() may have changed. answer(question): the game's answer to
    // a bonus question, a number, or null where the computer has none (by default the
    // question's own `computer`).
    constructor({ type, later, cancel, onChange = () => {}, wait = beat,
                  answer = (question) => question.computer }) {
        Object.assign(this, { type, later, cancel, onChange, wait, answer });
        this.on = false;
        // The beat's timer while the computer is about to answer, else null.
        this.timer = null;
        // After Undo (a replay), the question the game comes back to is the player's.
        this.holdNext = false;
        this.reset();
    }

    reset() {
        this.stopTimer();
        // The latest question the game named, and whether the computer stands aside at it.
        this.question = null;
        this.held = false;
        this.waits = false;
        // The slots of the last fight that began, {first, second}; null before one.
        this.fight = null;
    }

    // The player lets the computer play, or takes the second hero back.
    set(on) {
        this.on = Boolean(on);
        this.held = false;
        this.consider();
        this.onChange();
    }

    event(event) {
        switch (event.type) {
        case "question":
            this.stopTimer();
            this.question = event;
            this.held = false;
            break;
        case "fightBegun":
            this.fight = { first: event.first, second: event.second };
            this.onChange();
            break;
        case "fightRefused":
            this.fight = null;
            this.onChange();
            break;
        }
    }

    waiting(waiting) {
        this.waits = waiting;
        if (waiting && this.holdNext) {
            this.holdNext = false;
            this.held = true;
        }
        this.consider();
    }

    // A new game in the screen's place (a reload, Undo, New game).
    start() {
        this.reset();
        this.onChange();
    }

    // A game replayed in this one's place (Undo took back the last line, say): the computer
    // does not answer again at once what it may just have answered, so that Undo goes back;
    // it answers from the next question on. (New game and a rematch come back to a menu.)
    replayed() {
        this.holdNext = true;
    }

    over() {
        this.stopTimer();
        this.waits = false;
        this.question = null;
    }

    // Whether the computer plays; in the last fight who played which hero (slot numbers);
    // whether the computer is about to answer (in its beat).
    state() {
        const fight = this.fight;
        return { on: this.on,
                 player: fight === null ? null : fight.first,
                 computer: fight === null || !this.on ? null : fight.second,
                 answering: this.timer !== null };
    }

    // The answer the computer owes now, if any.
    owed() {
        const q = this.question;
        if (!this.on || !this.waits || this.held || q === null || q.kind !== "bonus") {
            return null;
        }
        const answer = this.answer(q);
        return Number.isInteger(answer) ? answer : null;
    }

    consider() {
        const answer = this.owed();
        if (answer === null) {
            this.stopTimer();
            return;
        }
        if (this.timer !== null) {
            return;
        }
        // Whatever changes what is owed (a question, a wait, the toggle, the game's end) stops
        // the timer: when it runs, the answer is still owed.
        this.timer = this.later(() => {
            this.timer = null;
            this.type(`${eraseLine}${answer}\r`);
        }, this.wait);
    }

    stopTimer() {
        if (this.timer !== null) {
            this.cancel(this.timer);
        }
        this.timer = null;
    }
}

// Who plays the hero of this slot in the last fight: "you", "the computer", or null when the
// player plays both or the slot did not fight.
export function playerOf({ player, computer }, slot) {
    // The computer plays no slot while the player plays both.
    if (computer === null) {
        return null;
    }
    return slot === computer ? "the computer" : slot === player ? "you" : null;
}

// What the page says of who plays which hero.
export function wordsOf({ on, player, computer }) {
    if (!on) {
        return "You play both heroes of each fight.";
    }
    if (computer === null) {
        return "The computer plays the second hero of each fight.";
    }
    return `You play slot ${player}; the computer plays slot ${computer}.`;
}

const storageKey = "arena.versusComputer";

// toggle: the button[data-action="versus-computer"] (aria-pressed says whether the computer
// plays); words: the element that says who plays which hero; type: the page's typing path;
// onToggle(): told after each press; computerAnswer(): the game's answer to the question it
// waits on, where the question says the computer can answer it (its `computer` true). The
// choice is kept in the tab's session, as the game is, where the browser lets it.
export function createVersusComputer(toggle, words, type,
                                     { onToggle = () => {}, computerAnswer = () => null } = {}) {
    const window = toggle.ownerDocument.defaultView;
    const versus = new VersusComputer({
        type,
        answer: (question) => (question.computer === true ? computerAnswer() : null),
        later: (run, ms) => window.setTimeout(run, ms),
        cancel: (handle) => window.clearTimeout(handle),
        onChange: () => show(),
    });

    // In a room of the relay, who plays which hero in the room's words (the friend plays the
    // second hero, and the computer nobody's); null outside one.
    let roomWords = null;
    // Told at every fight's beginning: the page changes only where the words do.
    let shown = { pressed: null, said: null };
    function show() {
        const pressed = String(versus.on);
        const said = roomWords ?? wordsOf(versus.state());
        if (pressed !== shown.pressed) {
            toggle.setAttribute("aria-pressed", pressed);
        }
        if (said !== shown.said) {
            words.textContent = said;
        }
        shown = { pressed, said };
    }

    // Storage refused, full or gone: the toggle works for this page all the same.
    function kept() {
        try {
            return window.sessionStorage.getItem(storageKey) === "1";
        } catch {
            return false;
        }
    }

    function keep(on) {
        try {
            window.sessionStorage.setItem(storageKey, on ? "1" : "0");
        } catch {
            // Not kept.
        }
    }

    // A click or a tap leaves the focus to the page, whose keys go on to the game; a press by
    // the keyboard (no pointer: detail 0) keeps it on the toggle.
    const pressed = (event) => {
        versus.set(!versus.on);
        keep(versus.on);
        if (event.detail > 0) {
            toggle.blur();
        }
        onToggle();
    };
    toggle.addEventListener("click", pressed);
    versus.set(kept());

    return {
        event: (event) => versus.event(event),
        waiting: (waiting) => versus.waiting(waiting),
        start: () => versus.start(),
        replayed: () => versus.replayed(),
        over: () => versus.over(),
        state: () => versus.state(),
        // In a room (said: who plays which hero there), the toggle is not offered and the
        // computer answers nothing, whatever the player chose for a game alone, which comes
        // back outside the room.
        inRoom(said) {
            const before = roomWords;
            roomWords = said;
            toggle.hidden = said !== null;
            if ((before === null) !== (said === null)) {
                versus.set(said === null && kept());
            } else {
                show();
            }
        },
        playerOf: (slot) => playerOf(versus.state(), slot),
        dispose() {
            toggle.removeEventListener("click", pressed);
            versus.reset();
        },
    };
}
