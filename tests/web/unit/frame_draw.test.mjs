// A drawing once a frame, and held while a replay runs.
import assert from "node:assert/strict";
import { test } from "node:test";

import { frameDraw } from "../../../web/page/board/frame_draw.js";

// Steps: "change" (soon), "hold", "release", "frame" (the frames requested run). The count is
// the drawings made.
const rows = [
    ["no change, no drawing", ["frame"], 0],
    ["changes in one frame drawn once", ["change", "change", "change", "frame"], 1],
    ["nothing before the frame", ["change"], 0],
    ["each frame's changes their drawing", ["change", "frame", "change", "frame"], 2],
    ["held, nothing drawn", ["hold", "change", "frame", "change", "frame"], 0],
    ["let go, drawn once", ["hold", "change", "change", "frame", "release", "frame"], 1],
    ["held with a frame on its way: not drawn there", ["change", "hold", "frame"], 0],
    ["let go before that frame: drawn in it", ["change", "hold", "release", "frame"], 1],
    ["let go with nothing changed: drawn all the same", ["hold", "release", "frame"], 1],
    ["let go when not held: nothing to draw", ["release", "frame"], 0],
    ["held twice, let go once", ["hold", "hold", "change", "release", "frame"], 1],
];

test("drawn at most once a frame, and not while held", async (t) => {
    for (const [name, steps, drawings] of rows) {
        await t.test(name, () => {
            let frames = [];
            let drawn = 0;
            const drawing = frameDraw(() => drawn++, { request: (run) => frames.push(run) });
            for (const step of steps) {
                if (step === "change") {
                    drawing.soon();
                } else if (step === "hold") {
                    drawing.hold(true);
                } else if (step === "release") {
                    drawing.hold(false);
                } else {
                    const due = frames;
                    frames = [];
                    due.forEach((run) => run());
                }
            }
            assert.equal(drawn, drawings);
        });
    }
});
