// The lines given to the game, kept: they are the game (it is a function of its input), so a
// game comes back by typing them again. Undo is the lines but the last; a share link and the
// browser's storage carry them in one compact text, versioned and checked. No DOM, no storage.
//
// A line is kept as typed, with how it was sent: "12\n" (Enter), "7\x04" (Ctrl-D sent it
// without a line end), "\x04" alone (the end of input, always the last). Typed again through
// the line discipline, each gives the game exactly the bytes it had.

import { endOfInput } from "../terminal/keys.js";

export const ENTER = "\n";
export const CTRL_D = endOfInput;

// What a kept game or a link may hold at most: far beyond a long game (a 300-fight game is
// about 2,500 lines and 4 KB of link), well within what a link and the storage take (Firefox
// opens no link longer than 1 MiB).
export const limits = { code: 1_000_000, lines: 500_000, text: 1_400_000 };

const version = "1";
const prefix = "game=";

// The UTF-8 size of a text, without encoding it.
export function utf8Size(text) {
    let size = 0;
    for (let i = 0; i < text.length; i++) {
        const unit = text.charCodeAt(i);
        if (unit < 0x80) {
            size += 1;
        } else if (unit < 0x800) {
            size += 2;
        } else if (unit >= 0xd800 && unit <= 0xdbff) {
            size += 4;
            i++;
        } else {
            size += 3;
        }
    }
    return size;
}

// The kept lines of one game.
export class KeptLines {
    constructor(lines = []) {
        this.lines = lines.slice();
    }

    // What the line discipline sent the game: a text of whole lines (a paste sends many at
    // once), perhaps with a last one pushed by Ctrl-D, or null, the end of input.
    add(sent) {
        if (sent === null) {
            this.lines.push(CTRL_D);
            return;
        }
        let at = 0;
        for (let end = sent.indexOf(ENTER); end !== -1; end = sent.indexOf(ENTER, at)) {
            this.lines.push(sent.slice(at, end + 1));
            at = end + 1;
        }
        if (at < sent.length) {
            this.lines.push(sent.slice(at) + CTRL_D);
        }
    }

    // At a game's end, what it never read goes: unreadBytes of lines, and the end of input
    // when ended. A line the game read part of stays.
    dropUnread(unreadBytes, ended) {
        if (ended && this.lines.at(-1) === CTRL_D) {
            this.lines.pop();
        }
        let left = unreadBytes;
        while (left > 0 && this.lines.length > 0) {
            const last = this.lines.at(-1);
            const size = utf8Size(last.endsWith(CTRL_D) ? last.slice(0, -1) : last);
            if (size > left) {
                break;
            }
            this.lines.pop();
            left -= size;
        }
    }

    // Drops the last count lines (a replay the game ended before reading them).
    dropLast(count) {
        this.lines.length = Math.max(0, this.lines.length - count);
    }

    // Takes back the last line; false when there is none.
    undo() {
        if (this.lines.length === 0) {
            return false;
        }
        this.lines.pop();
        return true;
    }
}

// The text as nibbles: the characters a game is mostly typed with take one each, any other
// an escape and its UTF-8 bytes, two nibbles a byte. A last lone nibble is padding.
const common = "0123456789- \n\x04";
const escape = 14;
const padding = 15;

function pack(text) {
    const nibbles = [];
    const encoder = new TextEncoder();
    for (const c of text) {
        const n = common.indexOf(c);
        if (n !== -1) {
            nibbles.push(n);
            continue;
        }
        for (const byte of encoder.encode(c)) {
            nibbles.push(escape, byte >> 4, byte & 15);
        }
    }
    if (nibbles.length % 2 === 1) {
        nibbles.push(padding);
    }
    const bytes = new Uint8Array(nibbles.length / 2);
    for (let i = 0; i < bytes.length; i++) {
        bytes[i] = (nibbles[2 * i] << 4) | nibbles[2 * i + 1];
    }
    return bytes;
}

// The text, or null where the nibbles are no packed text.
function unpack(bytes) {
    const count = bytes.length * 2;
    const nibble = (i) => (i % 2 === 0 ? bytes[i >> 1] >> 4 : bytes[i >> 1] & 15);
    const utf8 = [];
    for (let i = 0; i < count; i++) {
        const n = nibble(i);
        if (n === padding) {
            if (i !== count - 1) {
                return null;
            }
            break;
        }
        if (n === escape) {
            if (i + 2 >= count) {
                return null;
            }
            utf8.push((nibble(i + 1) << 4) | nibble(i + 2));
            i += 2;
        } else {
            utf8.push(common.charCodeAt(n));
        }
    }
    // A byte order mark is a character typed like any other, kept where it was.
    try {
        return new TextDecoder("utf-8", { fatal: true, ignoreBOM: true })
            .decode(new Uint8Array(utf8));
    } catch {
        return null;
    }
}

const base64url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

function toBase64url(bytes) {
    let out = "";
    for (let i = 0; i < bytes.length; i += 3) {
        const n = (bytes[i] << 16) | ((bytes[i + 1] ?? 0) << 8) | (bytes[i + 2] ?? 0);
        const chars = Math.min(4, Math.ceil(((bytes.length - i) * 8) / 6));
        for (let k = 0; k < chars; k++) {
            out += base64url[(n >> (18 - 6 * k)) & 63];
        }
    }
    return out;
}

// The bytes, or null where the text is not base64url without padding.
function fromBase64url(text) {
    if (text.length % 4 === 1) {
        return null;
    }
    const bytes = new Uint8Array(Math.floor((text.length * 6) / 8));
    let bits = 0;
    let value = 0;
    let at = 0;
    for (let i = 0; i < text.length; i++) {
        const n = base64url.indexOf(text[i]);
        if (n === -1) {
            return null;
        }
        value = ((value << 6) | n) & 0xffffff;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes[at++] = (value >> bits) & 255;
        }
    }
    return bytes;
}

// FNV-1a, 32 bits, as 8 hex digits: finds a link cut short or altered by hand.
function check(bytes) {
    let hash = 0x811c9dc5;
    for (const byte of bytes) {
        hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
    }
    return hash.toString(16).padStart(8, "0");
}

// The kept lines as one text: version, check and the packed lines.
export function encode(lines) {
    const bytes = pack(lines.join(""));
    return `${version}.${check(bytes)}.${toBase64url(bytes)}`;
}

// Splits a typed text into lines, each ending with Enter or Ctrl-D.
function split(text) {
    const lines = [];
    let at = 0;
    for (let i = 0; i < text.length; i++) {
        const c = text[i];
        if (c === ENTER || c === CTRL_D) {
            lines.push(text.slice(at, i + 1));
            at = i + 1;
        }
    }
    return at === text.length ? lines : null;
}

// Characters the line discipline never sends: control characters but Tab.
const untypable = /[\x00-\x08\x0b-\x1f\x7f-\x9f]/;

// {lines} from a text that encode() wrote, or {error} saying in a few words why not. Treats
// the text as data from anywhere: anything else is refused.
export function decode(code) {
    if (typeof code !== "string" || code.length === 0) {
        return { error: "it is empty" };
    }
    if (code.length > limits.code) {
        return { error: "it is too long" };
    }
    const parts = code.split(".");
    if (parts.length !== 3 || !/^[0-9]+$/.test(parts[0])) {
        return { error: "it is not a game's link" };
    }
    if (parts[0] !== version) {
        return { error: "it comes from another version of the page" };
    }
    if (!/^[0-9a-f]{8}$/.test(parts[1])) {
        return { error: "it is not a game's link" };
    }
    const bytes = fromBase64url(parts[2]);
    if (bytes === null) {
        return { error: "it is not a game's link" };
    }
    if (check(bytes) !== parts[1]) {
        return { error: "it was cut short or altered" };
    }
    const text = unpack(bytes);
    const lines = text === null ? null : split(text);
    if (lines === null) {
        return { error: "it was cut short or altered" };
    }
    if (text.length > limits.text || lines.length > limits.lines) {
        return { error: "it is too long" };
    }
    for (let i = 0; i < lines.length; i++) {
        const endOfInput = lines[i] === CTRL_D;
        if (untypable.test(lines[i].slice(0, -1)) || (endOfInput && i !== lines.length - 1)) {
            return { error: "it holds what no keyboard types" };
        }
    }
    return { lines };
}

// A link's fragment for the lines ("#game=...") and back: the code in a fragment, or null
// where the fragment carries no game.
export function fragmentOf(lines) {
    return `#${prefix}${encode(lines)}`;
}

export function codeIn(fragment) {
    const text = fragment.startsWith("#") ? fragment.slice(1) : fragment;
    return text.startsWith(prefix) ? text.slice(prefix.length) : null;
}
