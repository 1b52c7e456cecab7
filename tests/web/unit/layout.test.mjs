// The page's house: main.js at the top of web/page, every other module in the folder of its
// concern, and the folders' imports running one way, with no circle.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const page = resolve(dirname(fileURLToPath(import.meta.url)), "../../../web/page");

function modules(folder = page) {
    return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
        const path = join(folder, entry.name);
        return entry.isDirectory() ? modules(path) : entry.name.endsWith(".js") ? [path] : [];
    });
}

// The relative imports of a module, as the paths they name.
function imports(path) {
    const text = readFileSync(path, "utf8");
    return [...text.matchAll(/(?:\bfrom|\bimport)\s*\(?\s*"(\.[^"?]*)/g)]
        .map((match) => resolve(dirname(path), match[1]));
}

const folderOf = (path) => relative(page, path).split("/").slice(0, -1).join("/");

test("main.js alone stands at the top; each other module is in a folder of its concern", () => {
    const top = modules().filter((path) => folderOf(path) === "").map((path) => relative(page, path));
    assert.deepEqual(top, ["main.js"]);
    for (const path of modules()) {
        assert.ok(folderOf(path).split("/").length === 1, `${relative(page, path)} is one folder deep`);
    }
});

test("the folders import one way: nothing imports main.js, and no folder's imports come back to it", () => {
    const edges = new Map();
    for (const path of modules()) {
        for (const target of imports(path)) {
            assert.notEqual(relative(page, target), "main.js", `${relative(page, path)} imports main.js`);
            if (!target.startsWith(page)) {
                continue;
            }
            const from = folderOf(path);
            const to = folderOf(target);
            if (from !== "" && from !== to) {
                edges.set(from, new Set([...(edges.get(from) ?? []), to]));
            }
        }
    }
    // A walk from each folder never comes back to a folder on its way.
    const walk = (folder, way) => {
        assert.ok(!way.includes(folder), `a circle: ${[...way, folder].join(" -> ")}`);
        for (const next of edges.get(folder) ?? []) {
            walk(next, [...way, folder]);
        }
    };
    for (const folder of edges.keys()) {
        walk(folder, []);
    }
});
