// The answers to the question the game waits on, as buttons in the game's own words: a tap
// types the answer's number and Enter (type), exactly as the same keys would, so the terminal
// shows what typing shows. Drawn from the game's state alone (GameState). At Streinght, a few
// builds answer Streinght and then Agility in one tap, each typed as the game asks it.
import { answersTo, captionOf } from "./question_answers.js";
import { listenForTaps } from "./taps.js";
import { eraseLine } from "../terminal/keys.js";

// Builds offered at Streinght: its name and the Streinght and Agility it types.
export const builds = [
    { name: "Strong", streinght: 14, agility: 4 },
    { name: "Balanced", streinght: 8, agility: 8 },
    { name: "Nimble", streinght: 4, agility: 14 },
    { name: "Caster", streinght: 3, agility: 3 },
];

// What a build gives the hero, in words: the values it types with what the hero's kind adds
// (the game's kindChosen event: its race's and class's additions, and the sum Magic is what
// is left of). Without the kind, only what is typed.
export function buildText(build, kind) {
    const whole = (n) => Number.isInteger(n);
    if (!kind || ![kind.statBudget, kind.streinght, kind.agility, kind.magic].every(whole)) {
        return `${build.name}: Streinght ${build.streinght}, Agility ${build.agility}`;
    }
    const magic = kind.statBudget - build.streinght - build.agility + kind.magic;
    return `${build.name}: Streinght ${build.streinght + kind.streinght}, `
        + `Agility ${build.agility + kind.agility}, Magic ${magic}`;
}

// The questions answered by a number of the player's own, typed (on the keypad, on a phone).
const typedKinds = new Set(["streinght", "agility"]);

// box: the answers' element, with a caption (.answers-caption) and a list (.answers-list).
// state: the game's (GameState). onTapped(): told after a tap, for the focus to go where
// typing goes on. oneLineAQuestion(): whether typing gives the game one line at each question
// (with another at the table), so that a build's Agility is typed with its Streinght, in its
// turn.
export function createAnswers(box, type, { state, onTapped = () => {},
                                           oneLineAQuestion = () => false }) {
    const document = box.ownerDocument;
    const caption = box.querySelector(".answers-caption");
    const list = box.querySelector(".answers-list");

    // A tap never takes the focus from where the keys go (nor, on a phone, raises its
    // keyboard), counts when it slides on its answer and when another overlaps it; a
    // keyboard's Enter or Space on a focused answer still chooses it.
    // The Agility of the build tapped at Streinght, typed once the game asks for it.
    let agility = null;
    // Ctrl-U first: a tap answers the question whatever was half typed before it.
    const taps = listenForTaps(list, "button[data-answer]", (button) => {
        const build = button.dataset.agility;
        if (build !== undefined && oneLineAQuestion()) {
            // Both at once, each given as its question comes, in the order of all typed.
            type(`${eraseLine}${button.dataset.answer}\r${eraseLine}${build}\r`);
            agility = null;
        } else {
            type(`${eraseLine}${button.dataset.answer}\r`);
            agility = build === undefined ? null : build;
        }
        button.blur();
        onTapped();
    });

    // While another is to answer (the computer, a friend), the words of whose turn it is, and
    // the keys that were not sent for it; null on the player's own turn.
    let idle = null;
    let idleWords = null;
    let refused = "";
    let asked = "";

    function button({ answer, text, empty, build }) {
        const b = document.createElement("button");
        b.type = "button";
        b.dataset.answer = String(answer);
        if (build) {
            b.dataset.agility = String(build.agility);
            b.dataset.build = build.name.toLowerCase();
        }
        if (empty) {
            b.classList.add("empty");
        }
        const number = document.createElement("span");
        number.className = "answer-number";
        number.textContent = String(answer);
        const words = document.createElement("span");
        words.className = "answer-text";
        // A race's or class's name before what it gives: "Elf:" then "+1 to Agility,...".
        const colon = text.indexOf(":");
        if (colon > 0) {
            const name = document.createElement("b");
            name.textContent = text.slice(0, colon + 1);
            words.append(name, text.slice(colon + 1));
        } else {
            words.textContent = text;
        }
        b.append(number, " ", words);
        return b;
    }

    // The box says what is asked; the buttons are there when the answers can be tapped
    // (Streinght and Agility are typed).
    function show() {
        const question = state.question;
        box.style.minHeight = "";
        if (question === null) {
            hide();
            return;
        }
        if (question.kind === "agility" && agility !== null) {
            const typed = agility;
            agility = null;
            // After the page's hooks for this wait are done.
            queueMicrotask(() => type(`${eraseLine}${typed}\r`));
        }
        agility = null;
        box.dataset.kind = question.kind;
        const kind = state.kind;
        asked = question.kind !== "streinght" ? captionOf(state)
            : kind === null ? "Type the Streinght, then Enter, or tap a build"
            : `Type the Streinght, then Enter, or tap ${/^[AEIOU]/.test(kind.race) ? "an" : "a"} `
              + `${kind.race} ${kind.class}'s build`;
        list.replaceChildren(...answersFor(question).map(button));
        box.hidden = false;
        showIdle();
    }

    // Idle answers say whose turn it is, and take no tap.
    function showIdle() {
        if (idle === null) {
            delete box.dataset.idle;
            caption.textContent = asked;
        } else {
            box.dataset.idle = "true";
            caption.textContent = idle;
        }
        for (const b of list.querySelectorAll("button")) {
            b.disabled = idle !== null;
        }
    }

    function answersFor(question) {
        if (question.kind !== "streinght") {
            return answersTo(state);
        }
        return builds.map((build) => ({ answer: build.streinght, build,
            text: buildText(build, state.kind) }));
    }

    // While the game works out its answer, the buttons go but the box keeps its place, so
    // that the terminal and the keys do not move until the next question is known.
    function holdPlace() {
        if (!box.hidden) {
            box.style.minHeight = `${box.offsetHeight}px`;
        }
        list.replaceChildren();
    }

    function hide() {
        list.replaceChildren();
        asked = "";
        caption.textContent = "";
        delete box.dataset.kind;
        box.style.minHeight = "";
        box.hidden = true;
    }

    hide();
    return {
        dispose() {
            taps.dispose();
        },
        // Whether the question asked is answered by a number typed (none is asked counts).
        typed() {
            const question = state.question;
            return question === null || typedKinds.has(question.kind)
                || answersTo(state).length === 0;
        },
        // Answers only while the game waits for a line, with all before it on the screen.
        waiting(waiting) {
            if (waiting) {
                show();
            } else {
                holdPlace();
            }
        },
        over: hide,
        start() {
            agility = null;
            hide();
        },
        // Another is to answer (words: whose turn it is; typed: keys of the player's that were
        // not sent for it, said too), or with null, the player again.
        idle(words, typed = "") {
            const keys = typed.replace(/[\x00-\x08\x0b-\x0c\x0e-\x1f\x7f]/g, "")
                .replace(/[\r\n]/g, "\u23ce");
            // The keys not sent add up while the turn is the same one (the last few shown).
            refused = words === null ? "" : (words === idleWords ? refused + keys : keys)
                .slice(-24);
            idleWords = words;
            const next = words === null ? null
                : refused === "" ? words : `${words} Not sent: ${refused}`;
            if (next !== idle) {
                idle = next;
                showIdle();
            }
        },
    };
}
