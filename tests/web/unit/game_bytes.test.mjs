// The game's module bytes from the page's base64, by each way of decoding it.
import assert from "node:assert/strict";
import { test } from "node:test";

import { gameBytes } from "../../../web/page/game_bytes.js";

const bytes = Uint8Array.from([0, 97, 115, 109, 1, 0, 0, 0, 255, 128, 7]);
const base64 = Buffer.from(bytes).toString("base64");
const nodeFromBase64 = (text) => Uint8Array.from(Buffer.from(text, "base64"));

const ways = [
    ["decoded natively", { fromBase64: nodeFromBase64 }],
    ["fetched as a data: URL", { fromBase64: undefined, fetcher: fetch }],
];

for (const [name, env] of ways) {
    test(`the bytes, ${name}, with the data block's line breaks and spaces`, async () => {
        for (const text of [base64, `\n  ${base64.slice(0, 5)}\n${base64.slice(5)}\n`]) {
            assert.deepEqual(await gameBytes(text, env), bytes);
        }
    });
}
