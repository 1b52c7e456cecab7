// The game's module compiles while it downloads, from the page's first moment, where the page
// is served; the page's script takes it from here, or loads it itself. From disk nothing can be
// fetched: the module comes from its script alone. The files' names, each with its digest, are
// this script's data attributes: the page holds no script of its own, which its
// Content-Security-Policy forbids.
(() => {
    const files = document.currentScript.dataset;
    window.arenaGameFiles = { module: files.module, script: files.script,
                              fetchable: /^https?:$/.test(location.protocol) };
    window.arenaGameStreaming = window.arenaGameFiles.fetchable && WebAssembly.compileStreaming
        ? WebAssembly.compileStreaming(fetch(files.module)).catch(() => null) : null;
})();
