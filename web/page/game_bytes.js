// The game's WebAssembly module, kept in the page as base64 in a data block that no script
// parser scans (a string in a script is scanned when the script compiles and again when its
// function first runs, which costs a slow phone a fifth of a second).
//
// The bytes, decoded natively where the browser can (Uint8Array.fromBase64), else by fetching
// them as a data: URL, which works from disk too.
export function gameBytes(base64, { fromBase64 = Uint8Array.fromBase64, fetcher = fetch } = {}) {
    const text = base64.replace(/\s+/g, "");
    if (typeof fromBase64 === "function") {
        return Promise.resolve(fromBase64.call(Uint8Array, text));
    }
    return fetcher(`data:application/octet-stream;base64,${text}`)
        .then((response) => response.arrayBuffer())
        .then((buffer) => new Uint8Array(buffer));
}

// For the game's module options (emscripten's instantiateWasm): compiles and instantiates the
// bytes, then hands the instance to the game's runtime.
export function instantiateFrom(bytes) {
    return (imports, receive) => {
        bytes()
            .then((code) => WebAssembly.instantiate(code, imports))
            .then(({ instance, module }) => receive(instance, module))
            .catch((error) => console.error("The game's module cannot start:", error));
        return {};
    };
}
