// What the terminal shows, without a screen: the lines written to it, and the cursor in the
// last of them. A line is wrapped into rows of the terminal's width only when it is read, so
// that a terminal made narrower or wider wraps every line anew, and the cursor stays at its
// place in its line: after the prompt and what was typed after it. A character (a code
// point) takes one cell.
//
// The text is the game's and its echo's: printable characters, line ends (a line feed also
// goes back to the line's start), carriage returns, Backspace, which goes back one cell and
// also back over the start of a row into the row the line wrapped from, and Tab, to the next
// tab stop of the line. Escape sequences and other control characters show nothing.
import { nextTabStop } from "./cursor_column.js";

const surrogate = /[\ud800-\udfff]/;
// A control character, from which printable text resumes.
const control = /[\x00-\x1f\x7f]/g;
// What follows an escape: a control sequence, a string (ended by BEL or ST), or one
// character, each perhaps cut short by the end of the text.
const escapeTail = /\[[0-?]*[ -/]*[@-~]?|[\]P^_X][^\x07\x1b]*(?:\x07|\x1b\\?)?|[ -/]*[0-~]?/y;
// Backspace, a blank, Backspace: a terminal driver's echo of an erased character, as many as
// a line erased at once has (a pasted line's may be millions).
const erasures = /(?:\x08 \x08)+/y;

function cellsIn(text) {
    if (!surrogate.test(text)) {
        return text.length;
    }
    let count = 0;
    for (const _ of text) {
        count++;
    }
    return count;
}

// A line as written: its text, the cells it takes, and whether any of them is a character
// beyond U+FFFF (two code units), where cells and code units differ.
class Line {
    constructor() {
        this.text = "";
        this.cells = 0;
        this.astral = false;
        // The cells up to its last one that is not a blank, once the line is ended.
        this.shown = 0;
    }

    // Where the cell begins in the text.
    unitAt(cell) {
        if (!this.astral || cell <= 0) {
            return Math.max(cell, 0);
        }
        if (cell >= this.cells) {
            return this.text.length;
        }
        // Edits come near the line's end (Backspace), so the walk is from the nearer end.
        if (cell > this.cells / 2) {
            let unit = this.text.length;
            for (let left = this.cells - cell; left > 0; left--) {
                unit -= isLow(this.text, unit - 1) ? 2 : 1;
            }
            return unit;
        }
        let unit = 0;
        for (let left = cell; left > 0; left--) {
            unit += isHigh(this.text, unit) && isLow(this.text, unit + 1) ? 2 : 1;
        }
        return unit;
    }

    slice(from, to) {
        return this.text.slice(this.unitAt(from), this.unitAt(to));
    }

    // The cells up to the last that is not a blank.
    nonBlank() {
        let end = this.text.length;
        while (end > 0 && this.text.charCodeAt(end - 1) === 32) {
            end--;
        }
        return this.cells - (this.text.length - end);
    }
}

function isHigh(text, unit) {
    const c = text.charCodeAt(unit);
    return c >= 0xd800 && c <= 0xdbff;
}

function isLow(text, unit) {
    const c = text.charCodeAt(unit);
    return c >= 0xdc00 && c <= 0xdfff && unit > 0 && isHigh(text, unit - 1);
}

export class TerminalScreen {
    // scrollback: the rows kept above the screen's; rows beyond them (and a margin, so that
    // the oldest are dropped many at a time) are dropped from the top.
    constructor({ cols = 80, rows = 24, scrollback = 10000 } = {}) {
        this.cols = cols;
        this.rows = rows;
        this.scrollback = scrollback;
        this.clear();
    }

    clear() {
        this.lines = [new Line()];
        // The cursor's cell in the last line.
        this.at = 0;
        // Whether the first line lost its first rows to the scrollback's bound.
        this.cut = false;
        // Row counts of the lines before the last, and their total (the last is counted
        // anew each time: the cursor moves in it).
        this.rowCounts = [];
        this.rowsBefore = 0;
        this.starts = null;
    }

    get cursorLine() {
        return this.lines[this.lines.length - 1];
    }

    // The rows a line takes: those of its text up to its last character that is not a
    // blank; the cursor's line also takes the cursor's cell.
    rowsFor(shown) {
        return Math.max(1, Math.ceil(shown / this.cols));
    }

    lastRows() {
        const line = this.cursorLine;
        const shown = this.at >= line.cells ? this.at + 1 : Math.max(line.nonBlank(), this.at + 1);
        return this.rowsFor(shown);
    }

    // All rows, those of the scrollback included.
    get total() {
        return this.rowsBefore + this.lastRows();
    }

    // The rows as a terminal has them, at least a screen's (the blank ones below included),
    // and the first of the screen's when it shows the last.
    get length() {
        return Math.max(this.total, this.rows);
    }

    get baseY() {
        return this.length - this.rows;
    }

    resize(cols, rows) {
        if (cols === this.cols && rows === this.rows) {
            return;
        }
        this.rows = rows;
        if (cols !== this.cols) {
            this.cols = cols;
            this.rowsBefore = 0;
            for (let i = 0; i < this.rowCounts.length; i++) {
                this.rowCounts[i] = this.rowsFor(this.lines[i].shown);
                this.rowsBefore += this.rowCounts[i];
            }
            this.starts = null;
        }
        this.bound();
    }

    write(text) {
        control.lastIndex = 0;
        let at = 0;
        while (at < text.length) {
            const found = control.exec(text);
            const end = found === null ? text.length : found.index;
            if (end > at) {
                this.put(text.slice(at, end));
            }
            if (found === null) {
                break;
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
                this.tab();
            } else if (c === 27) {
                escapeTail.lastIndex = at;
                escapeTail.exec(text);
                at = escapeTail.lastIndex;
            }
            control.lastIndex = at;
        }
        this.starts = null;
        this.bound();
    }

    put(run) {
        const line = this.cursorLine;
        const count = cellsIn(run);
        const astral = count !== run.length;
        if (this.at >= line.cells) {
            line.text += " ".repeat(this.at - line.cells) + run;
        } else {
            const end = this.at + count;
            line.text = line.text.slice(0, line.unitAt(this.at)) + run +
                (end < line.cells ? line.text.slice(line.unitAt(end)) : "");
        }
        line.astral ||= astral;
        line.cells = Math.max(line.cells, this.at + count);
        this.at += count;
    }

    // Erases `count` characters as `count` Backspace, blank, Backspace do: the cells before
    // the cursor (the first cell, should there be fewer) blank, the cursor on the first of
    // them. Blanks at the line's end are dropped, as cells past its end show the same.
    erase(count) {
        const line = this.cursorLine;
        const from = Math.max(this.at - count, 0);
        const to = Math.max(this.at, from + 1);
        if (to >= line.cells) {
            line.text = line.text.slice(0, line.unitAt(from));
            line.cells = Math.min(line.cells, from);
        } else {
            line.text = line.text.slice(0, line.unitAt(from)) + " ".repeat(to - from) +
                line.text.slice(line.unitAt(to));
        }
        this.at = from;
    }

    // Past the line's end, the cells up to the cursor are blanks for what comes after.
    tab() {
        this.at = nextTabStop(this.at);
    }

    newLine() {
        const line = this.cursorLine;
        line.shown = line.nonBlank();
        const rows = this.rowsFor(line.shown);
        this.rowCounts.push(rows);
        this.rowsBefore += rows;
        this.lines.push(new Line());
        this.at = 0;
    }

    // Drops the oldest rows beyond the scrollback's bound.
    bound() {
        const keep = this.scrollback + this.rows;
        let excess = this.total - keep;
        if (excess <= Math.max(64, this.scrollback >> 3)) {
            return;
        }
        let drop = 0;
        while (drop < this.rowCounts.length && this.rowCounts[drop] <= excess) {
            excess -= this.rowCounts[drop];
            this.rowsBefore -= this.rowCounts[drop];
            drop++;
        }
        if (drop > 0) {
            this.lines.splice(0, drop);
            this.rowCounts.splice(0, drop);
            this.cut = false;
        }
        if (excess > 0) {
            // The oldest line is longer than what is dropped: its first rows go.
            const line = this.lines[0];
            const cells = excess * this.cols;
            line.text = line.text.slice(line.unitAt(cells));
            line.cells -= cells;
            this.cut = true;
            if (this.lines.length === 1) {
                this.at = Math.max(this.at - cells, 0);
            } else {
                line.shown = Math.max(line.shown - cells, 0);
                this.rowCounts[0] -= excess;
                this.rowsBefore -= excess;
            }
        }
        this.starts = null;
    }

    // The first row of each line, with the total at the end.
    rowStarts() {
        if (this.starts === null) {
            const starts = new Array(this.lines.length + 1);
            let row = 0;
            for (let i = 0; i < this.rowCounts.length; i++) {
                starts[i] = row;
                row += this.rowCounts[i];
            }
            starts[this.rowCounts.length] = row;
            starts[this.lines.length] = row + this.lastRows();
            this.starts = starts;
        }
        return this.starts;
    }

    // The cursor's row (of all rows) and column.
    cursor() {
        const starts = this.rowStarts();
        return { row: starts[this.lines.length - 1] + Math.floor(this.at / this.cols),
            column: this.at % this.cols };
    }

    // Row `row` of all rows: {text, wrapped}, text without the blanks after it; null beyond
    // the last row.
    row(row) {
        const starts = this.rowStarts();
        if (row < 0 || row >= starts[this.lines.length]) {
            return null;
        }
        let low = 0;
        let high = this.lines.length - 1;
        while (low < high) {
            const middle = (low + high + 1) >> 1;
            if (starts[middle] <= row) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        const line = this.lines[low];
        const from = (row - starts[low]) * this.cols;
        return { text: line.slice(from, from + this.cols).replace(/ +$/, ""),
            wrapped: row > starts[low] || (low === 0 && this.cut) };
    }
}
