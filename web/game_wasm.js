// The game's WebAssembly module as base64, for a page opened from disk, where the module
// itself cannot be fetched: a script can be loaded there.
import base64 from "arena_web.wasm";

window.arenaGameBase64 = base64;
