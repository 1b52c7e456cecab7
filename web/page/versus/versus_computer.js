// The computer at the other side of every fight: while the player lets it, it plays each
// fight's second hero, answering that hero's bonus questions with the game's own choice (the
// number the game's computer would answer, asked of the game only when the computer owes an
// answer: working it out plays the rest of the fight). The answer is
// typed as the keys would type it (Ctrl-U, the number, Enter), after a beat the player can
// follow, so the transcript, the board, the kept lines and Share take it as any typed answer.
// Undo takes the player back to the player's own last answer: the computer's answers after it
// go with it, and the computer answers again when its question comes.
//
// VersusComputer is the logic, without a DOM; createVersusComputer puts it on the page. Both
// read the game as its events left it (GameState): its question, its wait, its fight.

import { capitalized } from "../board/capitalized.js";
import { eraseLine } from "../terminal/keys.js";

// Long enough to see the question before its answer, short enough not to wait on.
export const beat = 500;

export class VersusComputer {
    // game: the game's state (GameState), told of the game's life before this is.
    // type(text): types as the keys do. later(run, ms) and cancel(handle): a timer.
    // onChange(): told when state() may have changed. answer(question): the game's answer to
    // a bonus question, a number, or null where the computer has none (by default the
    // question's own `computer`).
    // onAnswered(reason): told as the computer answers, with its reason in words (reasonOf),
    // or null where the game gave none.
    constructor({ game, type, later, cancel, onChange = () => {}, onAnswered = () => {},
                  wait = beat, answer = (question) => question.computer }) {
        Object.assign(this, { game, type, later, cancel, onChange, onAnswered, wait, answer });
        this.on = false;
        // The beat's timer while the computer is about to answer, else null.
        this.timer = null;
        this.reset();
    }

    reset() {
        this.stopTimer();
        // For each line the game read in this game, in order: whether it answered a question
        // the computer answers (the second hero's bonus).
        this.computers = [];
    }

    // The player lets the computer play, or takes the second hero back.
    set(on) {
        this.on = Boolean(on);
        this.consider();
        this.onChange();
    }

    event(event) {
        if (event.type === "question") {
            this.stopTimer();
        } else if (event.type === "fightBegun" || event.type === "fightRefused") {
            this.onChange();
        }
    }

    waiting() {
        this.consider();
    }

    // A text the game read, for the question it asked last (a text may hold several lines,
    // typed ahead: the first answers that question, the others are the player's).
    read(text) {
        let first = this.game.secondHerosBonus();
        for (const c of text) {
            if (c === "\n") {
                this.computers.push(first);
                first = false;
            }
        }
    }

    // How many of the kept lines (count of them) Undo takes back: the player's last one and,
    // while the computer plays, every answer of the computer's after it.
    undoCount(count) {
        let n = count;
        while (this.on && n > 0 && this.computers[n - 1] === true) {
            n -= 1;
        }
        return Math.min(count, count - n + 1);
    }

    // A new game in the screen's place (a reload, Undo, New game).
    start() {
        this.reset();
        this.onChange();
    }

    over() {
        this.stopTimer();
    }

    // Whether the computer plays; in the last fight who played which hero (slot numbers);
    // whether the computer is about to answer (in its beat).
    state() {
        const last = this.game.fight;
        const fight = last === null || last.refused ? null : last;
        return { on: this.on,
                 player: fight === null ? null : fight.first,
                 computer: fight === null || !this.on ? null : fight.second,
                 answering: this.timer !== null };
    }

    // The answer the computer owes now, if any.
    owed() {
        const q = this.game.question;
        if (!this.on || !this.game.waits || q === null || q.kind !== "bonus") {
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
            const choice = this.game.computerChoice;
            this.type(`${eraseLine}${answer}\r`);
            this.onAnswered(choice !== null && choice.answer === answer
                ? reasonOf(choice, this.game.running() ? this.game.fight.turn : null) : null);
        }, this.wait);
    }

    stopTimer() {
        if (this.timer !== null) {
            this.cancel(this.timer);
        }
        this.timer = null;
    }
}

// The computer's reason for an answer, in the player's words, from the game's computerChoice
// event (its chances of winning, and of a draw, attacking and defending, in thousandths) and
// the turn; null for an event that does not hold them.
export function reasonOf(choice, turn = null) {
    const { attackWin, attackDraw, defenceWin, defenceDraw } = choice;
    if (![attackWin, attackDraw, defenceWin, defenceDraw].every(Number.isInteger)
        || (choice.choice !== "attack" && choice.choice !== "defence")) {
        return null;
    }
    const percent = (thousandths) => `${Math.round(thousandths / 10)}%`;
    const exchange = typeof choice.exchange === "string" ? choice.exchange : "";
    const where = [Number.isInteger(turn) ? `Turn ${turn}` : "", exchange]
        .filter(Boolean).join(", ");
    const who = Number.isInteger(choice.slot) ? `The computer (slot ${choice.slot})`
                                              : "The computer";
    const verb = choice.choice === "attack" ? "attacks" : "defends";
    const notLose = [attackWin + attackDraw, defenceWin + defenceDraw].map(percent);
    let why;
    if (attackWin === 1000 && defenceWin === 1000) {
        why = "it wins either way";
    } else if (attackWin + attackDraw === 0 && defenceWin + defenceDraw === 0) {
        why = "it loses either way";
    } else if (percent(attackWin) !== percent(defenceWin)) {
        why = `its chance to win: ${percent(attackWin)} attacking, ${percent(defenceWin)} defending`;
    } else if (notLose[0] !== notLose[1]) {
        why = `${percent(attackWin)} to win either way; not to lose: ${notLose[0]} attacking, `
            + `${notLose[1]} defending`;
    } else {
        why = `${percent(attackWin)} to win and ${notLose[0]} not to lose either way`;
    }
    return `${where ? `${capitalized(where)}: ` : ""}${who} ${verb} (${why}).`;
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
// state: the game's (GameState); onToggle(): told after each press; computerAnswer(): the
// game's answer to the question it
// waits on, where the question says the computer can answer it (its `computer` true). The
// choice is kept in the tab's session, as the game is, where the browser lets it.
//
// reason: the element that says why the computer gave its last answer, hidden while there is
// none (until the fight's first answer, in a new game, while the player plays both).
export function createVersusComputer(toggle, words, type,
                                     { state, onToggle = () => {}, computerAnswer = () => null,
                                       reason = null }) {
    const window = toggle.ownerDocument.defaultView;
    const versus = new VersusComputer({
        game: state,
        type,
        answer: (question) => (question.computer === true ? computerAnswer() : null),
        later: (run, ms) => window.setTimeout(run, ms),
        cancel: (handle) => window.clearTimeout(handle),
        onChange: () => show(),
        onAnswered: (why) => say(why),
    });

    function say(why) {
        if (reason !== null) {
            reason.textContent = why === null ? "" : why;
            reason.hidden = why === null;
        }
    }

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
        if (!versus.on) {
            say(null);
        }
        keep(versus.on);
        if (event.detail > 0) {
            toggle.blur();
        }
        onToggle();
    };
    toggle.addEventListener("click", pressed);
    versus.set(kept());

    return {
        event(event) {
            versus.event(event);
            if (event.type === "fightBegun") {
                say(null);
            }
        },
        waiting: () => versus.waiting(),
        start() {
            versus.start();
            say(null);
        },
        read: (text) => versus.read(text),
        undoCount: (count) => versus.undoCount(count),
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
