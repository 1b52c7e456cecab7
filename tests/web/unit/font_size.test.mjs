// The terminal's font for the width of its box.
import assert from "node:assert/strict";
import { test } from "node:test";

import { fontSizeFor, LARGEST_FONT, SMALLEST_FONT } from "../../../web/page/terminal/font_size.js";

test("the font follows the box's width, within its bounds", () => {
    for (const [width, size] of [[0, SMALLEST_FONT], [320, SMALLEST_FONT], [346, 12],
        [380, 13], [404, 13], [433, 14], [460, 15], [1280, LARGEST_FONT]]) {
        assert.equal(fontSizeFor(width), size, `width ${width}`);
    }
    for (let width = 0; width < 2000; width += 7) {
        assert.ok(fontSizeFor(width) <= fontSizeFor(width + 7), `grows with width ${width}`);
    }
});
