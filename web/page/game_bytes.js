// The game's WebAssembly module, which the page's script carries as base64: compiled, and
// instantiated for the game's runtime.
//
// The module compiled (a promise) from its base64, decoded natively where the browser can
// (Uint8Array.fromBase64; the compiling then starts at once), else by fetching it as a data:
// URL, which works from disk too.
export function compileGame(base64, { fromBase64 = Uint8Array.fromBase64, fetcher = fetch,
    compile = (bytes) => WebAssembly.compile(bytes) } = {}) {
    if (typeof fromBase64 === "function") {
        return compile(fromBase64.call(Uint8Array, base64));
    }
    return fetcher(`data:application/octet-stream;base64,${base64}`)
        .then((response) => response.arrayBuffer())
        .then((buffer) => compile(new Uint8Array(buffer)));
}

// For the game's module options (emscripten's instantiateWasm): instantiates the module once
// it is compiled (a promise), then hands the instance to the game's runtime.
export function instantiateFrom(compiled) {
    return (imports, receive) => {
        compiled
            .then((module) => WebAssembly.instantiate(module, imports)
                .then((instance) => receive(instance, module)))
            .catch((error) => console.error("The game's module cannot start:", error));
        return {};
    };
}
