// The panel shown when a game is over, on a small stand-in for the page's elements: a game's
// status and fights in, the panel's words, its table and its buttons out.
import assert from "node:assert/strict";
import { test } from "node:test";

import { createGameOver, fightLine, reason } from "../../../web/page/board/game_over.js";

// Elements as far as the panel uses them, each shown as markup by html().
class Element {
    constructor(document, tag, attributes = {}) {
        Object.assign(this, { ownerDocument: document, tag, attributes, className: "" });
        this.children = [];
        this.listeners = [];
        this.hidden = true;
    }

    set textContent(text) {
        this.children = text === "" ? [] : [text];
    }

    append(...nodes) {
        this.children.push(...nodes);
    }

    replaceChildren(...nodes) {
        this.children = nodes;
    }

    setAttribute(name, value) {
        this.attributes[name] = String(value);
    }

    // Selectors by id, tag and [name="value"].
    matches(selector) {
        const attribute = /^\[([a-z-]+)="(.*)"\]$/.exec(selector);
        return selector.startsWith("#") ? this.attributes.id === selector.slice(1)
            : attribute ? this.attributes[attribute[1]] === attribute[2] : this.tag === selector;
    }

    querySelectorAll(selector) {
        const found = [];
        const walk = (node) => {
            for (const child of node.children) {
                if (typeof child !== "string") {
                    if (child.matches(selector)) {
                        found.push(child);
                    }
                    walk(child);
                }
            }
        };
        walk(this);
        return found;
    }

    querySelector(selector) {
        return this.querySelectorAll(selector)[0] ?? null;
    }

    addEventListener(type, listener) {
        this.listeners.push([type, listener]);
    }

    removeEventListener(type, listener) {
        this.listeners = this.listeners.filter(([t, l]) => t !== type || l !== listener);
    }

    click() {
        this.listeners.filter(([type]) => type === "click").forEach(([, listener]) => listener());
    }

    focus() {
        this.ownerDocument.activeElement = this;
    }
}

function html(node) {
    if (typeof node === "string") {
        return node;
    }
    const attributes = Object.entries(node.attributes).map(([n, v]) => ` ${n}="${v}"`).join("");
    const name = node.className ? ` class="${node.className}"` : "";
    return `<${node.tag}${name}${attributes}>${node.children.map(html).join("")}</${node.tag}>`;
}

// The panel as the page holds it, and what its buttons were pressed for.
function panel() {
    const document = { activeElement: null };
    document.createElement = (tag) => new Element(document, tag);
    const root = new Element(document, "div", { id: "game-over" });
    const text = new Element(document, "span", { id: "game-over-text" });
    const fights = new Element(document, "div", { id: "game-over-fights" });
    const newGame = new Element(document, "button", { id: "new-game" });
    const rematch = new Element(document, "button", { "data-action": "rematch" });
    newGame.hidden = rematch.hidden = false;
    root.append(text, fights, newGame, rematch);
    const pressed = [];
    const over = createGameOver(root, { onNewGame: () => pressed.push("new game"),
                                        onRematch: () => pressed.push("rematch") });
    return { over, root, text, fights, newGame, rematch, pressed, document };
}

const fight = (first, second, winner, kinds = ["Human Warior", "Elf Wizard"], turn = 3) =>
    ({ first, second, kinds, winner, refused: false, turn });
const refused = { first: 12, second: 3, kinds: null, winner: 0, refused: true, turn: 0,
                  why: "there is no slot 12" };

const head = '<tr><th scope="col">Hero</th><th scope="col">Wins</th><th scope="col">Fights</th>'
    + "</tr>";
const row = (name, wins, fights) =>
    `<tr><th scope="row">${name}</th><td>${wins}</td><td>${fights}</td></tr>`;

test("the panel says why the game is over, who won the most and how each fight ended", () => {
    const cases = [
        // status, fights, ended, the panel's text, its fights' part
        [0, [fight(1, 2, 2), fight(2, 1, 2, ["Elf Wizard", "Human Warior"], 1), refused], false,
            "You chose Exit.",
            '<h2 class="champion">Champion: Slot 2 Elf Wizard, 2 wins</h2>'
            + `<table class="tally">${head}${row("Slot 2 Elf Wizard", 2, 2)}`
            + `${row("Slot 1 Human Warior", 0, 2)}</table>`
            + "<h2>This game's fights</h2><ol>"
            + "<li><strong>Slot 1 Human Warior against slot 2 Elf Wizard</strong>"
            + ": slot 2 won in 3 turns</li>"
            + "<li><strong>Slot 2 Elf Wizard against slot 1 Human Warior</strong>"
            + ": slot 2 won in 1 turn</li>"
            + '<li class="refused-pair"><strong>Slots 12 and 3</strong>'
            + ": refused (there is no slot 12)</li></ol>"],
        [1, [fight(1, 2, 1, ["Human Warior", "Elf Wizard"], 1)], false, "The input ended.",
            '<h2 class="champion">Champion: Slot 1 Human Warior, 1 win</h2>'
            + `<table class="tally">${head}${row("Slot 1 Human Warior", 1, 1)}`
            + `${row("Slot 2 Elf Wizard", 0, 1)}</table>`
            + "<h2>This game's fights</h2><ol>"
            + "<li><strong>Slot 1 Human Warior against slot 2 Elf Wizard</strong>"
            + ": slot 1 won in 1 turn</li></ol>"],
        [1, [fight(1, 2, 0), fight(1, 2, null)], true, "You ended the game.",
            '<h2 class="champion">No champion: no hero won more than the others</h2>'
            + `<table class="tally">${head}${row("Slot 1 Human Warior", 0, 2)}`
            + `${row("Slot 2 Elf Wizard", 0, 2)}</table>`
            + "<h2>This game's fights</h2><ol>"
            + "<li><strong>Slot 1 Human Warior against slot 2 Elf Wizard</strong>"
            + ": no winner after 3 turns</li>"
            + "<li><strong>Slot 1 Human Warior against slot 2 Elf Wizard</strong>"
            + ": unfinished: the game ended in turn 3</li></ol>"],
        [1, [refused], false, "The input ended.",
            "<h2>This game's fights</h2><ol>"
            + '<li class="refused-pair"><strong>Slots 12 and 3</strong>'
            + ": refused (there is no slot 12)</li></ol>"],
        [0, [], true, "You chose Exit.", "<h2>No fight this game.</h2>"],
        [134, [], false, "The game stopped (status 134).", "<h2>No fight this game.</h2>"],
    ];
    for (const [status, fights, ended, text, list] of cases) {
        const shown = panel();
        shown.over.show(status, fights, { ended });
        const what = JSON.stringify([status, fights.length, ended]);
        assert.equal(html(shown.text), `<span id="game-over-text">${text}</span>`, what);
        assert.equal(html(shown.fights), `<div id="game-over-fights">${list}</div>`, what);
        assert.equal(shown.root.hidden, false, what);
    }
});

test("a game shown after another replaces its words and fights", () => {
    const shown = panel();
    shown.over.show(0, [fight(1, 2, 1)]);
    shown.over.hide();
    assert.equal(shown.root.hidden, true);
    shown.over.show(1);
    assert.equal(shown.root.hidden, false);
    assert.equal(html(shown.text), '<span id="game-over-text">The input ended.</span>');
    assert.equal(html(shown.fights), '<div id="game-over-fights"><h2>No fight this game.</h2></div>');
});

test("rematch is offered only when the heroes can be built again; New game takes the focus", () => {
    const cases = [
        // options, rematch hidden, New game focused
        [{}, true, true],
        [{ canRematch: true }, false, true],
        [{ canRematch: true, focus: false }, false, false],
        [{ focus: false }, true, false],
    ];
    for (const [options, hidden, focused] of cases) {
        const shown = panel();
        shown.over.show(0, [], options);
        assert.equal(shown.rematch.hidden, hidden, JSON.stringify(options));
        assert.equal(shown.document.activeElement === shown.newGame, focused,
                     JSON.stringify(options));
    }
});

test("the panel's buttons tell of a press until it is disposed", () => {
    const shown = panel();
    shown.over.show(0, [], { canRematch: true });
    shown.newGame.click();
    shown.rematch.click();
    assert.deepEqual(shown.pressed, ["new game", "rematch"]);
    shown.over.dispose();
    shown.newGame.click();
    shown.rematch.click();
    assert.deepEqual(shown.pressed, ["new game", "rematch"]);
});

test("the reason a game is over, in the player's words", () => {
    const cases = [
        // status, ended by the player, reason
        [0, false, "You chose Exit."],
        [0, true, "You chose Exit."],
        [1, false, "The input ended."],
        [1, true, "You ended the game."],
        [2, true, "The game stopped (status 2)."],
    ];
    for (const [status, ended, words] of cases) {
        assert.equal(reason(status, ended), words, JSON.stringify([status, ended]));
    }
    assert.equal(reason(1), "The input ended.");
});

test("a fight begun beside an empty slot names the slot alone", () => {
    assert.deepEqual(fightLine(fight(1, 4, 1, ["Human Warior", ""], 1)),
                     ["Slot 1 Human Warior against slot 4", "slot 1 won in 1 turn"]);
});
