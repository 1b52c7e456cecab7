// The game's module compiles while it downloads, from the page's first moment, where the page
// is served; the page's script takes it from here, or loads it itself. The files' names, each
// with its digest, are this script's data attributes: the page holds no script of its own,
// which its Content-Security-Policy forbids.
(() => {
    const files = document.currentScript.dataset;
    window.arenaGameFiles = { module: files.module, script: files.script };
    window.arenaGameStreaming = /^https?:$/.test(location.protocol) && WebAssembly.compileStreaming
        ? WebAssembly.compileStreaming(fetch(files.module)).catch(() => null) : null;
})();
