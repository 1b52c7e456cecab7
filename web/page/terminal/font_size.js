// The terminal's font size for the width of its box: as large as lets most of the game's
// lines fit across, within what stays readable on a phone and what looks right on a desktop.
export const WANTED_COLUMNS = 48;
export const SMALLEST_FONT = 12;
export const LARGEST_FONT = 15;
// A monospace cell's width for each pixel of font size (DejaVu Sans Mono and its like).
const CELL_WIDTH = 0.602;

// In whole pixels, for a box this many pixels wide.
export function fontSizeFor(width) {
    const fitting = Math.floor(width / (WANTED_COLUMNS * CELL_WIDTH));
    return Math.min(LARGEST_FONT, Math.max(SMALLEST_FONT, fitting));
}
