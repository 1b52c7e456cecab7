// The game's WebAssembly module, compiled, and instantiated for the game's runtime.
//
// Where the page is served, the page's head starts compiling the module while it downloads
// (WebAssembly.compileStreaming), from the page's first moment; that promise comes here as
// `streaming`, null where it was not started or has failed. Else the module is fetched and
// compiled whole (a server that calls it something other than application/wasm); and where
// nothing can be fetched (the page opened from disk) its bytes come as base64 from a script
// of their own, decoded natively where the browser can (Uint8Array.fromBase64), else by
// fetching them as a data: URL, which works from disk too.
//
// files: {module, script, fetchable}, the module's and that script's addresses, and whether
// the module can be fetched at all (not from disk, where a fetch only fails). loadScript(src): a
// promise of the script's base64, once it has run.
export async function compileGame(streaming, files, { fetcher = fetch,
    compile = (bytes) => WebAssembly.compile(bytes), loadScript = loadBase64,
    fromBase64 = Uint8Array.fromBase64 } = {}) {
    const streamed = streaming === null ? null : await streaming;
    if (streamed) {
        return streamed;
    }
    let bytes = null;
    try {
        if (files.fetchable !== false) {
            const response = await fetcher(files.module);
            bytes = response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
        }
    } catch {
        // Not to be fetched here: from its script.
    }
    if (bytes === null) {
        const base64 = await loadScript(files.script);
        bytes = typeof fromBase64 === "function" ? fromBase64.call(Uint8Array, base64) :
            new Uint8Array(await (await fetcher(
                `data:application/octet-stream;base64,${base64}`)).arrayBuffer());
    }
    return compile(bytes);
}

// The script sets window.arenaGameBase64.
function loadBase64(src) {
    return new Promise((resolve, reject) => {
        const script = document.createElement("script");
        script.src = src;
        script.onload = () => resolve(window.arenaGameBase64);
        script.onerror = () => reject(new Error(`${src} did not load`));
        document.head.append(script);
    });
}

// For the game's module options (emscripten's instantiateWasm): instantiates the module once
// it is compiled (a promise), then hands the instance to the game's runtime. At once, in the
// turn where the compiling ends: WebAssembly.instantiate would answer in a later task, with
// the page's next frame drawn before it, before the game has written a word for it.
export function instantiateFrom(compiled) {
    return (imports, receive) => {
        compiled
            .then((module) => receive(new WebAssembly.Instance(module, imports), module))
            .catch((error) => console.error("The game's module cannot start:", error));
        return {};
    };
}
