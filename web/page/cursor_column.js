// The cursor's column as a terminal driver counts it, for tab stops and for erasing a Tab:
// as there, what the terminal wraps is not counted. The one owner of that count: the game's
// output moves it (follow), and so does the echo of what is typed (the line discipline's).
// A wide character counts two columns, as the terminal draws it.
import { cellsIn, cellsOf } from "./cell_width.js";

export class CursorColumn {
    constructor() {
        this.at = 0;
        // The first bytes of a UTF-8 character that the next output ends.
        this.partial = [];
    }

    // A new game: the cursor at the start of its first line.
    reset() {
        this.at = 0;
        this.partial = [];
    }

    // Where the game's bytes leave the cursor: after a line end, at column 0 plus what
    // follows (a UTF-8 character counts its cells, control characters other than Tab and
    // Backspace nothing).
    follow(bytes) {
        const from = Math.max(bytes.lastIndexOf(10), bytes.lastIndexOf(13)) + 1;
        if (from > 0) {
            this.at = 0;
            this.partial = [];
        }
        for (let i = from; i < bytes.length; i++) {
            const c = bytes[i];
            if (c >= 0x80) {
                this.partial = (c & 0xc0) === 0x80 ? [...this.partial, c] : [c];
                const lead = this.partial[0];
                const size = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
                if (this.partial.length === size) {
                    this.at += cellsOf(codePointOf(this.partial));
                    this.partial = [];
                }
                continue;
            }
            this.partial = [];
            if (c === 9) {
                this.at = nextTabStop(this.at);
            } else if (c === 8) {
                this.at = Math.max(this.at - 1, 0);
            } else if (c >= 0x20 && c !== 0x7f) {
                this.at++;
            }
        }
    }

    // The echo of printable characters typed; of a line end; of a Tab; of cells erased.
    typed(text) {
        this.at += cellsIn(text);
    }

    lineEnd() {
        this.at = 0;
    }

    tab() {
        this.at = nextTabStop(this.at);
    }

    back(cells) {
        this.at = Math.max(this.at - cells, 0);
    }
}

function codePointOf(bytes) {
    const size = bytes.length;
    let point = bytes[0] & (size === 2 ? 0x1f : size === 3 ? 0x0f : 0x07);
    for (let i = 1; i < size; i++) {
        point = (point << 6) | (bytes[i] & 0x3f);
    }
    return point;
}

export function nextTabStop(column) {
    return (column | 7) + 1;
}
