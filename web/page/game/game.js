// One game's life: its start (replaying kept lines first), its reads and writes (the stream
// buffers of the game call readInput, writeOutput and awaitOutput), when it waits for the
// keyboard, its end, and a new game in its place (New game, Undo). It builds the input queue
// and the typing, and is the one place where typed lines become the game's input: keys typed
// and kept lines replayed alike go through send().
//
// A replay types each kept line through the line discipline as the game reads, as a player
// typing each line when the game asks would; its echo and the game's output go to the
// terminal in big pieces, and the page waits for nothing in between.
import { InputQueue } from "./input_queue.js";
import { Typing } from "./typing.js";

// Replayed output is handed to the terminal in pieces of about this size.
const replayPiece = 1 << 20;
// A replay gives the page a turn at least this often (ms).
const replayTurn = 250;

export class Game {
    // hooks (given with listen(), each optional): start() as a game starts; reset() before a
    // game that follows another, once the last one's words are all on the screen (the cursor's
    // column then starts anew);
    // waiting(bool) as the game starts and stops waiting for a line not typed yet (with all
    // it wrote on the screen); event(event) for each of the game's events; sent(line) for
    // each text typed and sent to the game (null: the end of input), not for lines replayed;
    // typedAhead() as text is typed that waits for its turn (a replay or a long paste goes
    // first; typing.aheadLines() says what it will send); read(text) for each text the game
    // reads; inputEnded() as the game reads the end of its input; ended({unreadBytes, unreadEnd, unreplayed}) as a game ends, with what it never
    // read (unreplayed: kept lines); over(status) once a game's last words are on the screen;
    // replaced() as a new game is asked for in this one's place (it is no longer over).
    constructor({ flow, discipline, column, pageTurn, slice }) {
        Object.assign(this, { flow, discipline, column, pageTurn });
        this.hooks = {};
        this.queue = new InputQueue(() => this.served());
        this.typing = new Typing({ discipline, flow, pageTurn, slice,
            send: (sent) => this.send(sent, { typed: true }),
            sendUnkept: (sent) => this.send(sent),
            onBusy: (busy) => this.typingBusy(busy),
            onAhead: () => this.hook("typedAhead") });
        this.module = null;
        this.waiting = false;
        // The read waiting for a line not typed yet, with whether all before it is shown.
        this.read = null;
        this.running = false;
        // A game being ended early for another: its output and events go nowhere.
        this.abandoned = false;
        // The lines the next game replays, once one is asked for.
        this.next = null;
        // This game's replay: {lines, at, pieces, size, turn}, null when there is none.
        this.replay = null;
        // Games begun, and whether games are being played (or one is about to begin).
        this.count = 0;
        this.active = false;
        this.encoder = new TextEncoder();
        this.decoder = new TextDecoder();
    }

    listen(hooks) {
        this.hooks = { ...this.hooks, ...hooks };
    }

    hook(name, ...args) {
        const hook = this.hooks[name];
        return hook ? hook(...args) : undefined;
    }

    // Types data as the keyboard does ("\r" Enter, "\x7f" Backspace, "\x04" Ctrl-D, ...).
    type(data) {
        this.typing.type(data);
    }

    // The game's runtime's hooks: its reads, writes and events come here.
    moduleHooks() {
        return {
            // No bytes: the input ended, and the game only unwinds from here.
            arenaReadInput: (capacity) => Promise.resolve(this.readInput(capacity))
                .then((bytes) => this.taken(bytes)),
            arenaReadReady: (capacity) => {
                const bytes = this.readReady(capacity);
                return bytes === null ? null : this.taken(bytes);
            },
            arenaWriteOutput: (bytes) => this.writeOutput(bytes),
            arenaAwaitOutput: () => this.awaitOutput(),
            arenaEvent: (event) => this.event(event),
        };
    }

    // What the line discipline sent (a text of lines, or null: the end of input) as the
    // game's next input; typed, it is told to the sent hook (a replayed line is kept already).
    send(sent, { typed = false } = {}) {
        for (const line of sent) {
            if (typed) {
                this.hook("sent", line);
            }
            this.queue.push(line === null ? null : this.encoder.encode(line));
        }
    }

    // Bytes the game reads, as it reads them.
    taken(bytes) {
        if (!this.abandoned) {
            if (bytes.length === 0) {
                this.hook("inputEnded");
            } else {
                this.hook("read", this.decoder.decode(bytes));
            }
        }
        return bytes;
    }

    // The module's stream buffers' side: the next typed bytes, once there are any. Typed
    // ahead, they come after a turn for the page, so that a long paste leaves it responsive.
    // (A replay's reads come here once readReady has had none at once: its turn is due.)
    readInput(capacity) {
        if (this.replay !== null && !this.queue.ready) {
            this.replayLine();
        }
        if (this.queue.ready) {
            const bytes = this.queue.take(capacity);
            if (this.replay !== null) {
                this.replay.turn = performance.now();
            }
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

    // A read served at once, the game not suspended (which costs the most in a replay), while
    // a replay has lines at hand and the page has had a turn lately; null for the usual way.
    readReady(capacity) {
        const replay = this.replay;
        if (replay === null || performance.now() - replay.turn >= replayTurn) {
            return null;
        }
        if (!this.queue.ready && replay.at < replay.lines.length) {
            this.replayLine();
        }
        return this.queue.ready ? this.queue.take(capacity) : null;
    }

    writeOutput(bytes) {
        if (this.abandoned) {
            return false;
        }
        this.column.follow(bytes);
        if (this.replay !== null) {
            return this.replayOutput(bytes);
        }
        return this.flow.output(bytes);
    }

    awaitOutput() {
        return this.flow.ready();
    }

    // The game's events, passed on while its game is the one on the screen.
    event(event) {
        if (!this.abandoned) {
            this.hook("event", event);
        }
    }

    // The computer's answer to the question the game waits on (a number), or null where the
    // game has none: no game waits, or its question is not one the computer can answer.
    computerAnswer() {
        if (!this.running || this.abandoned || this.read === null) {
            return null;
        }
        const answer = this.module._arenaComputerAnswer();
        return answer < 0 ? null : answer;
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
        if (this.read !== null && this.read.shown && !this.typing.busy && !this.abandoned) {
            this.setWaiting(true);
        }
    }

    setWaiting(waiting) {
        if (waiting !== this.waiting) {
            this.waiting = waiting;
            this.hook("waiting", waiting);
        }
    }

    // The next kept line typed for the game, or the replay's end when none is left.
    replayLine() {
        const replay = this.replay;
        if (replay.at === replay.lines.length) {
            this.endReplay();
            return;
        }
        const { echo, sent } = this.discipline.type(replay.lines[replay.at++]);
        this.replayOutput(echo);
        this.send(sent);
    }

    // Replayed output (bytes, or an echo's text) for the terminal, held to make big pieces;
    // true when the game is to wait for the terminal.
    replayOutput(output) {
        const replay = this.replay;
        const bytes = typeof output === "string" ? this.encoder.encode(output) : output;
        if (bytes.length > 0) {
            replay.pieces.push(bytes);
            replay.size += bytes.length;
        }
        return replay.size >= replayPiece ? this.showReplayed() : false;
    }

    showReplayed() {
        const replay = this.replay;
        const all = new Uint8Array(replay.size);
        let at = 0;
        for (const piece of replay.pieces) {
            all.set(piece, at);
            at += piece.length;
        }
        replay.pieces = [];
        replay.size = 0;
        return all.length > 0 && this.flow.output(all);
    }

    endReplay() {
        this.showReplayed();
        this.replay = null;
        this.typing.release();
    }

    // Plays games, the first replaying lines, until none follows.
    async play(module, lines = []) {
        this.module = module;
        this.next = lines;
        this.active = true;
        while (this.next !== null) {
            if (this.count > 0) {
                await new Promise((resolve) => this.flow.whenShown(resolve));
                this.hook("reset");
                this.column.reset();
            }
            await this.once(this.next);
        }
        this.active = false;
    }

    async once(lines) {
        this.count++;
        this.next = null;
        this.abandoned = false;
        this.running = true;
        this.replay = lines.length > 0
            ? { lines, at: 0, pieces: [], size: 0, turn: performance.now() } : null;
        this.typing.start({ hold: this.replay !== null });
        this.hook("start");
        const status = await this.module.ccall("arenaPlay", "number", [], [], { async: true });
        this.running = false;
        // What was typed and not read goes with the game.
        this.typing.stop();
        const unread = this.queue.unread();
        this.queue.clear();
        this.read = null;
        this.setWaiting(false);
        if (this.abandoned) {
            return;
        }
        let unreplayed = 0;
        if (this.replay !== null) {
            unreplayed = this.replay.lines.length - this.replay.at;
            this.endReplay();
        }
        this.hook("ended", { unreadBytes: unread.bytes, unreadEnd: unread.ended, unreplayed });
        // The game is over once its last words are on the screen, unless another is on its
        // way (the terminal may have shown them all already, before this game's end is done).
        // The next game begins only once they are shown, so none has begun here.
        this.flow.whenShown(() => {
            if (this.next === null) {
                this.hook("over", status);
            }
        });
    }

    // A new game in this one's place, replaying lines: at once after a game's end, else once
    // the game ends, which it does at once, given the end of input with nothing before it.
    restart(lines) {
        this.hook("replaced");
        if (!this.active) {
            this.play(this.module, lines);
            return;
        }
        this.next = lines;
        if (this.running && !this.abandoned) {
            this.abandoned = true;
            this.replay = null;
            this.typing.stop();
            this.queue.end();
        }
    }
}
