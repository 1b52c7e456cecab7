// The cursor's column as a terminal driver counts it, for tab stops and for erasing a Tab:
// as there, what the terminal wraps is not counted.
export class CursorColumn {
    constructor() {
        this.at = 0;
    }

    // Where the game's bytes leave the cursor: after a line end, at column 0 plus what
    // follows (a UTF-8 character counts once, control characters other than Tab and
    // Backspace not at all).
    follow(bytes) {
        const from = Math.max(bytes.lastIndexOf(10), bytes.lastIndexOf(13)) + 1;
        if (from > 0) {
            this.at = 0;
        }
        for (let i = from; i < bytes.length; i++) {
            const c = bytes[i];
            if (c === 9) {
                this.at = nextTabStop(this.at);
            } else if (c === 8) {
                this.at = Math.max(this.at - 1, 0);
            } else if (c >= 0x20 && c !== 0x7f && (c & 0xc0) !== 0x80) {
                this.at++;
            }
        }
    }
}

export function nextTabStop(column) {
    return (column | 7) + 1;
}
