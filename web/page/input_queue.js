// The lines typed and not yet read by the game, in order, and the game's read that waits for
// one. The end of input (null) comes alone, and after it the game is given nothing more.
export class InputQueue {
    // served(): told as a waiting read is given its bytes.
    constructor(served = () => {}) {
        this.served = served;
        this.clear();
    }

    clear() {
        // sent[next..]: byte arrays, or null for the end of input.
        this.sent = [];
        this.next = 0;
        this.reader = null;
    }

    // What waits to be read: its bytes, and whether the end of input is among it.
    unread() {
        let bytes = 0;
        let ended = false;
        for (let i = this.next; i < this.sent.length; i++) {
            if (this.sent[i] === null) {
                ended = true;
            } else {
                bytes += this.sent[i].length;
            }
        }
        return { bytes, ended };
    }

    // The end of input for the game's next read (or the one waiting), instead of all that
    // waits to be read.
    end() {
        this.sent = [];
        this.next = 0;
        this.push(null);
    }

    // True when typed bytes (or the end of input) wait to be read.
    get ready() {
        return this.next < this.sent.length;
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
        if (this.sent[this.next] === null) {
            // The game never reads again after the end of input.
            this.sent = [];
            this.next = 0;
            return new Uint8Array(0);
        }
        const pieces = [];
        let size = 0;
        while (this.next < this.sent.length && this.sent[this.next] !== null && size < capacity) {
            const head = this.sent[this.next];
            const room = capacity - size;
            if (head.length <= room) {
                pieces.push(head);
                this.next++;
                size += head.length;
            } else {
                pieces.push(head.subarray(0, room));
                this.sent[this.next] = head.subarray(room);
                size = capacity;
            }
        }
        if (this.next > 1024 && this.next * 2 > this.sent.length) {
            this.sent = this.sent.slice(this.next);
            this.next = 0;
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
