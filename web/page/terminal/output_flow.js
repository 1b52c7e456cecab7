// Output flow control: every text for the screen, the game's and the echo, goes to the
// terminal through one queue, in the order it comes. The terminal is given more only while
// what it has not parsed yet is under the high mark (the rest is held here), and the game is
// told to wait while the two together are over the high mark, until they are down to the low
// one: the game goes at the terminal's pace, and the terminal never holds more than a paste's
// echo or a flush beyond the high mark.
import { isSecondHalf } from "./line_discipline.js";

export class OutputFlow {
    // write(text, parsed): hands text (a string or bytes) to the terminal, which calls parsed()
    // once it has taken it in. pageTurn: a promise of a turn for the page.
    constructor(write, pageTurn, { highMark = 256 * 1024, lowMark = 64 * 1024,
        echoPiece = 16 * 1024 } = {}) {
        this.write = write;
        this.pageTurn = pageTurn;
        this.highMark = highMark;
        this.lowMark = lowMark;
        this.echoPiece = echoPiece;
        this.unparsed = 0;
        // Texts not handed to the terminal yet, held[heldAt..]: [text, done] pairs.
        this.held = [];
        this.heldAt = 0;
        this.heldSize = 0;
        this.resume = null;
    }

    // What the terminal has not parsed yet and what is held, together.
    get behind() {
        return this.unparsed + this.heldSize;
    }

    // Shows text after all that came before it; done() once the terminal has parsed it.
    show(text, done) {
        if (this.heldAt === this.held.length && this.unparsed <= this.highMark) {
            this.hand(text, done);
        } else {
            this.held.push([text, done]);
            this.heldSize += text.length;
        }
    }

    // An echo, however long (a paste's), in pieces: the terminal parses each piece in one go,
    // and the page gets its turns between them.
    echo(text) {
        for (let at = 0; at < text.length;) {
            let end = Math.min(at + this.echoPiece, text.length);
            end -= end < text.length && isSecondHalf(text, end) ? 1 : 0;
            this.show(text.slice(at, end));
            at = end;
        }
    }

    // Calls done() once everything shown so far is on the screen.
    whenShown(done) {
        this.show("", done);
    }

    // The game's output at a flush: true when the game is to wait on ready() before it goes on.
    output(bytes) {
        this.show(bytes);
        return this.behind > this.highMark;
    }

    // A promise that the terminal is down to the low mark (after a page turn, if it is already).
    ready() {
        if (this.behind <= this.lowMark) {
            return this.pageTurn();
        }
        return new Promise((resolve) => {
            this.resume = resolve;
        });
    }

    hand(text, done) {
        const size = text.length;
        this.unparsed += size;
        this.write(text, () => {
            this.unparsed -= size;
            if (done) {
                done();
            }
            this.release();
        });
    }

    release() {
        while (this.heldAt < this.held.length && this.unparsed <= this.highMark) {
            const [text, done] = this.held[this.heldAt];
            this.held[this.heldAt++] = null;
            this.heldSize -= text.length;
            this.hand(text, done);
        }
        if (this.heldAt === this.held.length) {
            this.held = [];
            this.heldAt = 0;
        }
        if (this.resume !== null && this.behind <= this.lowMark) {
            const resume = this.resume;
            this.resume = null;
            resume();
        }
    }
}
