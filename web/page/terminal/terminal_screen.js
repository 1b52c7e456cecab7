// What the terminal shows, without a screen: the lines written to it, and the cursor in the
// last of them. The page lays the lines out (a line wider than the terminal wraps there);
// the screen counts the rows each takes only to keep a bounded transcript: the oldest whole
// lines go once the lines kept take more rows than the bound.
//
// The text is the game's and its echo's: printable characters, line ends (a line feed also
// goes back to the line's start), carriage returns, Backspace, which goes back one cell, and
// Tab, to the next tab stop of the line. Escape sequences and other control characters show
// nothing. East Asian wide characters and emoji take two cells, others one; a character
// written over half of a wide one leaves a blank in its other half, as on a terminal.
import { cellsIn, cellsOf, isPlain } from "./cell_width.js";
import { nextTabStop } from "./cursor_column.js";

// A control character, from which printable text resumes.
const control = /[\x00-\x1f\x7f]/g;
// What follows an escape: a control sequence, a string (ended by BEL or ST), or one
// character, each perhaps cut short by the end of the text.
const escapeTail = /\[[0-?]*[ -/]*[@-~]?|[\]P^_X][^\x07\x1b]*(?:\x07|\x1b\\?)?|[ -/]*[0-~]?/y;
// Backspace, a blank, Backspace: a terminal driver's echo of an erased character, as many as
// a line erased at once has (a pasted line's may be millions).
const erasures = /(?:\x08 \x08)+/y;

// The blanks at the text's end, counted back from it (a regular expression would look along
// a long run of blanks once from each of them).
function blanksAtEnd(text) {
    let end = text.length;
    while (end > 0 && text.charCodeAt(end - 1) === 32) {
        end--;
    }
    return text.length - end;
}

// The text without the blanks at its end.
export function withoutEndBlanks(text) {
    return text.slice(0, text.length - blanksAtEnd(text));
}

// A line as written: its text, the cells it takes, and whether each code unit is one cell.
export class Line {
    constructor(text = "") {
        this.text = text;
        this.plain = isPlain(text);
        this.cells = this.plain ? text.length : cellsIn(text);
    }

    // The character over the cell: its first code unit and its first cell (the text's end
    // past the last).
    locate(cell) {
        if (this.plain) {
            const unit = Math.min(cell, this.text.length);
            return { unit, start: unit };
        }
        let unit = 0;
        let start = 0;
        for (const c of this.text) {
            const width = cellsOf(c.codePointAt(0));
            if (start + width > cell) {
                break;
            }
            unit += c.length;
            start += width;
        }
        return { unit, start };
    }

    // The cells from `from` to `to` put in place of by `run` (of `runCells` cells); half a
    // wide character left on either side becomes a blank. Cells past the end are blanks.
    splice(from, to, run, runCells) {
        let head;
        if (from >= this.cells) {
            head = this.text + " ".repeat(from - this.cells);
        } else {
            const at = this.locate(from);
            head = this.text.slice(0, at.unit) + " ".repeat(from - at.start);
        }
        let tail = "";
        let tailCells = 0;
        if (to < this.cells) {
            const at = this.locate(to);
            if (at.start < to) {
                const c = String.fromCodePoint(this.text.codePointAt(at.unit));
                tail = " ".repeat(at.start + cellsOf(c.codePointAt(0)) - to) +
                    this.text.slice(at.unit + c.length);
            } else {
                tail = this.text.slice(at.unit);
            }
            tailCells = this.cells - to;
        }
        this.text = head + run + tail;
        this.plain = this.plain ? isPlain(run) : isPlain(this.text);
        this.cells = from + runCells + tailCells;
    }

    // The cells up to the last that is not a blank.
    nonBlank() {
        return this.cells - blanksAtEnd(this.text);
    }
}

export class TerminalScreen {
    // bound: the rows' worth of lines kept (at the terminal's width), the cursor's line
    // included; beyond it, the oldest lines go, some at a time, so that the rest stay put.
    constructor({ cols = 80, bound = 10000 } = {}) {
        this.cols = cols;
        this.bound = bound;
        // How many lines went, at the bound or cleared: lines[0] is line `first` of all the
        // screen was given.
        this.first = 0;
        this.lines = [];
        this.clear();
    }

    clear() {
        this.first += this.lines.length;
        this.lines = [new Line()];
        // The cursor's cell in the last line.
        this.at = 0;
        // Row counts of the lines before the last, and their total.
        this.rowCounts = [];
        this.rowsBefore = 0;
    }

    get cursorLine() {
        return this.lines[this.lines.length - 1];
    }

    // The rows a line of these cells takes: at least one.
    rowsFor(cells) {
        return Math.max(1, Math.ceil(cells / this.cols));
    }

    // The rows of every line kept, the cursor's (with the cursor's own cell) included.
    get total() {
        const line = this.cursorLine;
        // (At the line's end, as it mostly is, without a look along a long line's blanks.)
        const shown = this.at >= line.cells ? this.at + 1 : Math.max(line.nonBlank(), this.at + 1);
        return this.rowsBefore + this.rowsFor(shown);
    }

    resize(cols) {
        if (cols === this.cols) {
            return;
        }
        this.cols = cols;
        this.rowsBefore = 0;
        for (let i = 0; i < this.rowCounts.length; i++) {
            this.rowCounts[i] = this.rowsFor(this.lines[i].nonBlank());
            this.rowsBefore += this.rowCounts[i];
        }
        this.keepBound();
    }

    write(text) {
        control.lastIndex = 0;
        let at = 0;
        for (let found; (found = control.exec(text)) !== null; control.lastIndex = at) {
            const end = found.index;
            if (end > at) {
                this.put(text.slice(at, end));
            }
            at = end + 1;
            const c = text.charCodeAt(end);
            if (c === 10) {
                this.newLine();
            } else if (c === 13) {
                this.at = 0;
            } else if (c === 8) {
                erasures.lastIndex = end;
                if (erasures.exec(text) !== null) {
                    this.erase((erasures.lastIndex - end) / 3);
                    at = erasures.lastIndex;
                } else {
                    this.at = Math.max(this.at - 1, 0);
                }
            } else if (c === 9) {
                this.at = nextTabStop(this.at);
            } else if (c === 27) {
                escapeTail.lastIndex = at;
                escapeTail.exec(text);
                at = escapeTail.lastIndex;
            }
        }
        if (at < text.length) {
            this.put(text.slice(at));
        }
        this.keepBound();
    }

    put(run) {
        const cells = cellsIn(run);
        this.cursorLine.splice(this.at, this.at + cells, run, cells);
        this.at += cells;
    }

    // Erases `count` cells as `count` Backspace, blank, Backspace do: the cells before the
    // cursor (the first cell, should there be fewer) blank, the cursor on the first of them.
    // Blanks at the line's end are dropped, as cells past its end show the same.
    erase(count) {
        const line = this.cursorLine;
        const from = Math.max(this.at - count, 0);
        const to = Math.max(this.at, from + 1);
        if (from >= line.cells) {
            // Past the line's end: blanks already.
        } else if (to >= line.cells) {
            line.splice(from, line.cells, "", 0);
        } else {
            line.splice(from, to, " ".repeat(to - from), to - from);
        }
        this.at = from;
    }

    newLine() {
        const rows = this.rowsFor(this.cursorLine.nonBlank());
        this.rowCounts.push(rows);
        this.rowsBefore += rows;
        this.lines.push(new Line());
        this.at = 0;
    }

    // Beyond the bound, the oldest lines go until an eighth of it is free: the page then
    // moves its text seldom. A line longer than the bound alone loses its start.
    keepBound() {
        if (this.total <= this.bound) {
            return;
        }
        const keep = this.bound - (this.bound >> 3);
        let excess = this.total - keep;
        let drop = 0;
        while (drop < this.rowCounts.length && excess > 0) {
            excess -= this.rowCounts[drop];
            this.rowsBefore -= this.rowCounts[drop];
            drop++;
        }
        if (drop > 0) {
            this.lines.splice(0, drop);
            this.rowCounts.splice(0, drop);
            this.first += drop;
        }
        if (excess > 0) {
            // The cursor's line alone is longer than the bound.
            const line = this.cursorLine;
            const cells = excess * this.cols;
            line.splice(0, cells, "", 0);
            this.at = Math.max(this.at - cells, 0);
        }
    }

    // The lines kept, as written (blanks at their ends left out), the cursor's last.
    text() {
        return this.lines.map((line) => withoutEndBlanks(line.text)).join("\n");
    }
}
