// The site as an app: kept for play without a network (the service worker) and installable
// (the manifest), where the page is served; from disk there is no worker, none is needed, and
// the manifest could not be read, so the page asks for neither.
// Returns {dispose}: a registration still waiting for the page's load is let go.
export function installApp(win) {
    const none = { dispose() {} };
    if (!/^https?:$/.test(win.location.protocol)) {
        return none;
    }
    const document = win.document;
    document.head.append(Object.assign(document.createElement("link"),
        { rel: "manifest", href: "manifest.webmanifest" }));
    if ("serviceWorker" in win.navigator) {
        const register = () => win.navigator.serviceWorker.register("sw.js").catch(() => {});
        if (document.readyState === "complete") {
            register();
        } else {
            win.addEventListener("load", register, { once: true });
            return { dispose: () => win.removeEventListener("load", register) };
        }
    }
    return none;
}
