// One game's life: its start, its reads and writes (the stream buffers of the game call
// readInput, writeOutput and awaitOutput), when it waits for the keyboard, its end and a new
// game.
export class Game {
    // hooks: start() as a game starts, waiting(bool) as the game starts and stops waiting for
    // a line not typed yet (with all it wrote on the screen), over(status) once a game's last
    // words are on the screen.
    constructor({ queue, flow, typing, column, pageTurn, hooks }) {
        Object.assign(this, { queue, flow, typing, column, pageTurn, hooks });
        this.module = null;
        this.waiting = false;
        // The read waiting for a line not typed yet, with whether all before it is shown.
        this.read = null;
    }

    // The module's stream buffers' side: the next typed bytes, once there are any. Typed
    // ahead, they come after a turn for the page, so that a long paste leaves it responsive.
    readInput(capacity) {
        if (this.queue.ready) {
            const bytes = this.queue.take(capacity);
            return this.pageTurn().then(() => bytes);
        }
        const read = { shown: false };
        this.read = read;
        const bytes = this.queue.wait(capacity);
        // Waiting is announced once the terminal has shown all that came before this read,
        // and only while this read still waits.
        this.flow.whenShown(() => {
            read.shown = true;
            this.announce();
        });
        return bytes;
    }

    writeOutput(bytes) {
        this.column.follow(bytes);
        return this.flow.output(bytes);
    }

    awaitOutput() {
        return this.flow.ready();
    }

    // Called by the input queue as a waiting read is served.
    served() {
        this.read = null;
        this.setWaiting(false);
    }

    // Typing in progress (a paste on its way through the line discipline) is no wait.
    typingBusy(busy) {
        if (busy) {
            this.setWaiting(false);
        } else {
            this.announce();
        }
    }

    announce() {
        if (this.read !== null && this.read.shown && !this.typing.busy) {
            this.setWaiting(true);
        }
    }

    setWaiting(waiting) {
        if (waiting !== this.waiting) {
            this.waiting = waiting;
            this.hooks.waiting(waiting);
        }
    }

    async play(module) {
        this.module = module;
        this.typing.start();
        this.hooks.start();
        const status = await module.ccall("arenaPlay", "number", [], [], { async: true });
        // What was typed and not read goes with the game.
        this.typing.stop();
        this.queue.clear();
        this.read = null;
        this.setWaiting(false);
        // The game is over once its last words are on the screen.
        this.flow.whenShown(() => this.hooks.over(status));
    }

    again() {
        return this.play(this.module);
    }
}
