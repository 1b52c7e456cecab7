// The line discipline a real terminal has, without a screen: typed characters in, the echo
// and the lines sent to the game out. Enter sends the line, Backspace and Ctrl-U edit it,
// Ctrl-D sends it without a line end (at its start, the end of input); Tab is typed and echoed
// to the next tab stop; other control characters type nothing. A wide character is erased
// as the two cells it takes on the terminal.
import { cellsIn, cellsOf } from "./cell_width.js";
import { endOfInput, eraseLine } from "./keys.js";

const eraseLineCode = eraseLine.charCodeAt(0);
const endOfInputCode = endOfInput.charCodeAt(0);

function isControl(unit) {
    return unit < 0x20 || (unit >= 0x7f && unit <= 0x9f);
}

// The second half of a character beyond U+FFFF, which counts with the first.
export function isSecondHalf(text, i) {
    const unit = text.charCodeAt(i);
    const before = i > 0 ? text.charCodeAt(i - 1) : 0;
    return unit >= 0xdc00 && unit <= 0xdfff && before >= 0xd800 && before <= 0xdbff;
}

export class LineDiscipline {
    // column: the CursorColumn that the game's output moves too; the echo moves it here.
    constructor(column) {
        this.column = column;
        this.clear();
    }

    // The line being typed, not sent yet: runs of characters without a Tab, and Tabs alone.
    // For erasing a Tab: the column where the line began, the cells typed since the line's
    // last Tab (or its start), and that count as it was at each Tab.
    clear() {
        this.line = [];
        this.lineStart = 0;
        this.sinceTab = 0;
        this.tabs = [];
    }

    // A copy that takes typed text as this one would from here on, for the lines it sends
    // (its echo moves no cursor column).
    copy() {
        const at = this.column.at;
        const copy = new LineDiscipline({ at, typed() {}, lineEnd() {}, tab() {}, back() {} });
        Object.assign(copy, { line: [...this.line], lineStart: this.lineStart,
                              sinceTab: this.sinceTab, tabs: [...this.tabs] });
        return copy;
    }

    // The line typed so far, as text.
    get text() {
        return this.line.join("");
    }

    // Takes typed text; returns {echo, sent}: the echo for the screen, and what goes to the
    // game in order: texts (lines), and null for the end of input.
    type(data) {
        let echo = "";
        const sent = [];
        // Lines ended here, sent together.
        let ended = "";
        for (let i = 0; i < data.length;) {
            const c = data.charCodeAt(i);
            if (!isControl(c)) {
                let end = i;
                while (end < data.length && !isControl(data.charCodeAt(end))) {
                    end++;
                }
                const run = data.slice(i, end);
                this.begin(run);
                this.sinceTab += cellsIn(run);
                this.column.typed(run);
                echo += run;
                i = end;
                continue;
            }
            i++;
            if (c === 13 || c === 10) {
                // Enter; a pasted block arrives with a CR at each line end.
                echo += "\n";
                this.column.lineEnd();
                ended += this.take() + "\n";
            } else if (c === 0x7f || c === 8) {
                echo += this.erase();
            } else if (c === eraseLineCode) {
                echo += this.eraseLine();
            } else if (c === endOfInputCode) {
                if (this.line.length > 0) {
                    ended += this.take();
                } else {
                    if (ended !== "") {
                        sent.push(ended);
                        ended = "";
                    }
                    sent.push(null);
                }
            } else if (c === 9) {
                this.begin("\t");
                this.tabs.push(this.sinceTab);
                this.sinceTab = 0;
                this.column.tab();
                echo += "\t";
            }
        }
        if (ended !== "") {
            sent.push(ended);
        }
        return { echo, sent };
    }

    take() {
        const text = this.text;
        this.clear();
        return text;
    }

    // Starts a line at the cursor's column, or adds to it.
    begin(piece) {
        if (this.line.length === 0) {
            this.lineStart = this.column.at;
        }
        this.line.push(piece);
    }

    // Takes back a Tab, the line's last piece; its echo goes back to where it began, counted
    // from the Tab before it (which also ended at a tab stop) or from the line's start.
    eraseTab() {
        this.line.pop();
        this.sinceTab = this.tabs.pop();
        const begun = (this.tabs.length > 0 ? 0 : this.lineStart) + this.sinceTab;
        const width = Math.min(8 - (begun & 7), this.column.at);
        this.column.back(width);
        return "\b".repeat(width);
    }

    // Takes back the line's last character; its echo, as a terminal driver's, once for each
    // cell it takes.
    erase() {
        const last = this.line.length - 1;
        if (last < 0) {
            return "";
        }
        const run = this.line[last];
        if (run === "\t") {
            return this.eraseTab();
        }
        const end = isSecondHalf(run, run.length - 1) ? 2 : 1;
        const cells = cellsOf(run.codePointAt(run.length - end));
        if (run.length === end) {
            this.line.pop();
        } else {
            this.line[last] = run.slice(0, -end);
        }
        this.sinceTab -= cells;
        this.column.back(cells);
        return "\b \b".repeat(cells);
    }

    // Ctrl-U: the whole line goes, each character erased as by Backspace, a run at a time
    // (a pasted line may be megabytes long).
    eraseLine() {
        const echo = [];
        while (this.line.length > 0) {
            const run = this.line[this.line.length - 1];
            if (run === "\t") {
                echo.push(this.eraseTab());
                continue;
            }
            this.line.pop();
            const cells = cellsIn(run);
            this.sinceTab -= cells;
            this.column.back(cells);
            echo.push("\b \b".repeat(cells));
        }
        return echo.join("");
    }
}
