// The game's WebAssembly module, compiling from the moment the page's script starts: the
// browser compiles it off the main thread while the page opens its terminal. main.js imports
// this module first, so that this runs before any other module's code.
import base64 from "arena_web.wasm";

import { compileGame } from "./game_bytes.js";

export const gameModule = compileGame(base64);
