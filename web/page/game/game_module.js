// The game's WebAssembly module, compiled: by the page's head as it downloads where the page
// is served (window.arenaGameStreaming), else from the files the head names
// (window.arenaGameFiles). main.js imports this module first, so that a compiling not begun
// yet begins before any other module's code runs.
import { compileGame } from "./game_bytes.js";

export const gameModule = compileGame(window.arenaGameStreaming || null, window.arenaGameFiles);
