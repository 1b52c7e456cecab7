// The cells a character takes on the terminal, as a terminal draws it: two for East Asian
// wide and fullwidth characters and emoji, one for the rest (ambiguous ones included).
import { eastAsianWidth } from "get-east-asian-width";

// Nothing below U+1100 is wide: most of the game's text is found narrow at one look.
const maybeWide = /[\u1100-\uffff]/;

export function cellsOf(codePoint) {
    return codePoint < 0x1100 ? 1 : eastAsianWidth(codePoint);
}

// Whether each code unit of the text is one cell: no wide character, none beyond U+FFFF.
export function isPlain(text) {
    return !maybeWide.test(text);
}

// The cells that a text of printable characters takes.
export function cellsIn(text) {
    if (isPlain(text)) {
        return text.length;
    }
    let cells = 0;
    for (const c of text) {
        cells += cellsOf(c.codePointAt(0));
    }
    return cells;
}
