// Typing: what the keyboard types (or a paste, or a tapped key) goes through the line
// discipline in order, a long paste in slices with turns for the page between them; the echo
// goes to the screen and the lines to the game (send).
import { isSecondHalf } from "../terminal/line_discipline.js";

// Arrow, function and other keys arrive as escape sequences: none is typed.
const escapeSequence = /\x1b(?:\[[0-?]*[ -\/]*[@-~]|O.|.)?/gs;

export class Typing {
    // send(sent): the line discipline's lines (texts, null for the end of input) for the
    // game; sendUnkept(sent): the same for a line the game is given but nobody keeps
    // (typeHidden); onBusy(busy): told when typed text starts and stops waiting for its turn;
    // onAhead(): told when text is typed that must wait for its turn (see aheadLines()).
    constructor({ discipline, flow, pageTurn, send, sendUnkept = send, onBusy = () => {},
        onAhead = () => {}, slice = 64 * 1024 }) {
        Object.assign(this, { discipline, flow, pageTurn, send, sendUnkept, onBusy, onAhead,
                              slice });
        // Typed text the line discipline has yet to take, in order.
        this.pending = [];
        this.busy = false;
        // Keys are taken from the page's first moment until the game is over.
        this.accepting = true;
        // Held keys wait (a replay goes first), in order, for release().
        this.held = false;
    }

    type(data) {
        if (!this.accepting) {
            return;
        }
        this.pending.push(data.replace(escapeSequence, ""));
        if (!this.busy && !this.held) {
            this.takePending();
        } else {
            this.onAhead();
        }
    }

    // What the text waiting for its turn will send the game, in order, as the line
    // discipline will make it (texts of lines, null for the end of input), the stand-ins
    // for hidden answers left out: a page that goes before it is typed keeps it all the same.
    aheadLines() {
        if (this.pending.length === 0) {
            return [];
        }
        const discipline = this.discipline.copy();
        const lines = [];
        for (const data of this.pending) {
            const { sent } = discipline.type(typeof data === "string" ? data : data.hidden);
            if (typeof data === "string") {
                lines.push(...sent);
            }
        }
        return lines;
    }

    // A line for the game whose echo shows each character but line ends as mask, sent unkept:
    // a stand-in for an answer this screen is not to see yet.
    typeHidden(line, mask) {
        if (this.accepting) {
            this.pending.push({ hidden: line, mask });
            if (!this.busy && !this.held) {
                this.takePending();
            }
        }
    }

    // A new game takes keys again (held, with hold, until release()); a game over drops what
    // was typed and not read.
    start({ hold = false } = {}) {
        this.accepting = true;
        this.held = hold;
    }

    hold() {
        this.held = true;
    }

    release() {
        this.held = false;
        if (!this.busy && this.pending.length > 0) {
            this.takePending();
        }
    }

    stop() {
        this.accepting = false;
        this.pending = [];
        this.discipline.clear();
    }

    async takePending() {
        this.busy = true;
        while (this.pending.length > 0 && this.accepting) {
            let data = this.pending.shift();
            if (typeof data !== "string") {
                const { echo, sent } = this.discipline.type(data.hidden);
                this.sendUnkept(sent);
                this.flow.echo(echo.replace(/[^\n]/gu, data.mask));
                continue;
            }
            if (data.length > this.slice) {
                const end = this.slice - (isSecondHalf(data, this.slice) ? 1 : 0);
                this.pending.unshift(data.slice(end));
                data = data.slice(0, end);
            }
            const { echo, sent } = this.discipline.type(data);
            this.send(sent);
            this.flow.echo(echo);
            if (this.pending.length > 0) {
                this.onBusy(true);
                await this.pageTurn();
            }
        }
        this.pending = [];
        this.busy = false;
        this.onBusy(false);
    }
}
