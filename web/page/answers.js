// The answers to the question the game waits on, as buttons in the game's own words: a tap
// types the answer's number and Enter (type), exactly as the same keys would, so the terminal
// shows what typing shows. Drawn from the game's events alone (QuestionState).
import { QuestionState } from "./question_state.js";
import { listenForTaps } from "./taps.js";

// Ctrl-U first: a tap answers the question whatever was half typed before it.
const eraseLine = "\x15";

// box: the answers' element, with a caption (.answers-caption) and a list (.answers-list).
// onTapped(): told after a tap, for the focus to go where typing goes on.
export function createAnswers(box, type, { onTapped = () => {} } = {}) {
    const questions = new QuestionState();
    const document = box.ownerDocument;
    const caption = box.querySelector(".answers-caption");
    const list = box.querySelector(".answers-list");

    // A tap never takes the focus from where the keys go (nor, on a phone, raises its
    // keyboard), counts when it slides on its answer and when another overlaps it; a
    // keyboard's Enter or Space on a focused answer still chooses it.
    listenForTaps(list, "button[data-answer]", (button) => {
        type(`${eraseLine}${button.dataset.answer}\r`);
        button.blur();
        onTapped();
    });

    function button({ answer, text, empty }) {
        const b = document.createElement("button");
        b.type = "button";
        b.dataset.answer = String(answer);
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
        const question = questions.snapshot();
        box.style.minHeight = "";
        if (question === null) {
            hide();
            return;
        }
        box.dataset.kind = question.kind;
        caption.textContent = questions.caption();
        list.replaceChildren(...questions.answers().map(button));
        box.hidden = false;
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
        caption.textContent = "";
        delete box.dataset.kind;
        box.style.minHeight = "";
        box.hidden = true;
    }

    hide();
    return {
        event(event) {
            questions.event(event);
        },
        // Answers only while the game waits for a line, with all before it on the screen.
        waiting(waiting) {
            if (waiting) {
                show();
            } else {
                holdPlace();
            }
        },
        over() {
            questions.over();
            hide();
        },
        reset() {
            questions.reset();
            hide();
        },
        question: () => questions.snapshot(),
    };
}
