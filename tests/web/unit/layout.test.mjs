// The page's house: load.js (the page's first module) and main.js (the rest, which load.js
// loads) at the top of web/page, every other module in the folder of its concern, and the
// folders' imports running one way, with no circle.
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

test("load.js and main.js alone stand at the top; each other module is in a folder of its concern", () => {
    const top = modules().filter((path) => folderOf(path) === "").map((path) => relative(page, path));
    assert.deepEqual(top.sort(), ["load.js", "main.js"]);
    for (const path of modules()) {
        assert.ok(folderOf(path).split("/").length === 1, `${relative(page, path)} is one folder deep`);
    }
});

test("the folders import one way: load.js and main.js, each a script's start, by no module, and no folder's imports come back to it", () => {
    const edges = new Map();
    for (const path of modules()) {
        for (const target of imports(path)) {
            const named = relative(page, target);
            assert.ok(!["load.js", "main.js"].includes(named), `${relative(page, path)} imports ${named}`);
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

// The static imports of a module (not import(): those load later).
function staticImports(path) {
    const text = readFileSync(path, "utf8");
    return [...text.matchAll(/\bfrom\s*"(\.[^"?]*)"|^import\s*"(\.[^"?]*)"/gm)]
        .map((match) => resolve(dirname(path), match[1] ?? match[2]));
}

test("what the first prompt needs comes first: load.js reaches the terminal, the game and the touch mode alone, and main.js by its script", () => {
    const reached = new Set();
    const visit = (path) => {
        for (const target of staticImports(path)) {
            if (target.startsWith(page) && !reached.has(target)) {
                reached.add(target);
                visit(target);
            }
        }
    };
    const load = join(page, "load.js");
    visit(load);
    const folders = new Set([...reached].map(folderOf));
    assert.deepEqual([...folders].sort(), ["game", "shell", "terminal"]);
    assert.deepEqual([...reached].filter((path) => folderOf(path) === "shell")
        .map((path) => relative(page, path)), ["shell/touch_mode.js"]);
    // The rest's script, named by the page's, and what load.js leaves for it.
    const text = readFileSync(load, "utf8");
    assert.match(text, /currentScript\.dataset\.rest/);
    assert.match(text, /window\.arenaLoaded = /);
    assert.match(readFileSync(join(page, "main.js"), "utf8"), /= window\.arenaLoaded;/);
});
