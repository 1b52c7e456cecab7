// The lines typed and not yet read by the game, in order, and the game's read that waits for
// one. The end of input (null) comes alone, and after it the game is given nothing more.
export class InputQueue {
    // served(): told as a waiting read is given its bytes.
    constructor(served = () => {}) {
        this.served = served;
        this.clear();
    }

    clear() {
        // Byte arrays, or null for the end of input, oldest first (a few: a line typed, or a
        // paste's slice, is one).
        this.sent = [];
        this.reader = null;
    }

    // What waits to be read: its bytes, and whether the end of input is among it.
    unread() {
        let bytes = 0;
        let ended = false;
        for (const piece of this.sent) {
            if (piece === null) {
                ended = true;
            } else {
                bytes += piece.length;
            }
        }
        return { bytes, ended };
    }

    // The end of input for the game's next read (or the one waiting), instead of all that
    // waits to be read.
    end() {
        this.sent = [];
        this.push(null);
    }

    // True when typed bytes (or the end of input) wait to be read.
    get ready() {
        return this.sent.length > 0;
    }

    push(bytes) {
        this.sent.push(bytes);
        if (this.reader !== null) {
            const { resolve, capacity } = this.reader;
            this.reader = null;
            this.served();
            resolve(this.take(capacity));
        }
    }

    // A promise of the next typed bytes, for a read made while none are ready.
    wait(capacity) {
        return new Promise((resolve) => {
            this.reader = { resolve, capacity };
        });
    }

    // Up to capacity typed bytes, across lines; none at the end of input.
    take(capacity) {
        if (this.sent[0] === null) {
            // The game never reads again after the end of input.
            this.sent = [];
            return new Uint8Array(0);
        }
        const pieces = [];
        let size = 0;
        while (this.sent.length > 0 && this.sent[0] !== null && size < capacity) {
            const head = this.sent[0];
            const room = capacity - size;
            if (head.length <= room) {
                pieces.push(this.sent.shift());
                size += head.length;
            } else {
                pieces.push(head.subarray(0, room));
                this.sent[0] = head.subarray(room);
                size = capacity;
            }
        }
        if (pieces.length === 1) {
            return pieces[0];
        }
        const bytes = new Uint8Array(size);
        let at = 0;
        for (const piece of pieces) {
            bytes.set(piece, at);
            at += piece.length;
        }
        return bytes;
    }
}
