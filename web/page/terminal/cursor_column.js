// The cursor's column as a terminal driver counts it, for tab stops and for erasing a Tab:
// as there, what the terminal wraps is not counted. The one owner of that count: the game's
// output moves it (follow), and so does the echo of what is typed (the line discipline's).
// A wide character counts two columns, as the terminal draws it.
import { cellsIn } from "./cell_width.js";

// Control characters: of them only Tab and Backspace move the cursor.
const control = /[\x00-\x1f\x7f]/g;

export class CursorColumn {
    constructor() {
        this.at = 0;
        // The game's bytes as the terminal decodes them (a character split between two
        // writes comes whole with the second; a byte that begins none shows as one cell).
        this.decoder = new TextDecoder();
    }

    // A new game: the cursor at the start of its first line.
    reset() {
        this.at = 0;
        this.decoder = new TextDecoder();
    }

    // Where the game's bytes leave the cursor: after a line end, at column 0 plus what
    // follows (a character counts its cells, control characters other than Tab and
    // Backspace nothing).
    follow(bytes) {
        const text = this.decoder.decode(bytes, { stream: true });
        let at = Math.max(text.lastIndexOf("\n"), text.lastIndexOf("\r")) + 1;
        if (at > 0) {
            this.at = 0;
        }
        control.lastIndex = at;
        for (let found; (found = control.exec(text)) !== null; at = control.lastIndex) {
            this.typed(text.slice(at, found.index));
            if (found[0] === "\t") {
                this.tab();
            } else if (found[0] === "\b") {
                this.back(1);
            }
        }
        this.typed(text.slice(at));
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

export function nextTabStop(column) {
    return (column | 7) + 1;
}
