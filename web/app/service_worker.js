// The site kept for play without a network: each file from the network while there is one
// (so a newly published site is taken at the next load), else the copy kept from the last
// visit. A file named by a digest of its contents (page.js?v=DIGEST) is the same wherever it
// comes from: the copy kept, when there is one, serves at once. The cache's name is the
// site's version: a new site's worker drops the old copies.
//
// On a first visit the files are kept from the responses the page itself had: asked for
// under the names the page used, from the browser's cache, so nothing is downloaded twice.
// A page whose network does not answer within navigationWait is opened from the copy kept.
const cache = "arena-@VERSION@";
const site = [@FILES@];
const navigationWait = 3000;

self.addEventListener("install", (event) => {
    event.waitUntil(caches.open(cache)
        .then((c) => Promise.all(site.map((name) => fetch(name, { cache: "force-cache" })
            .then((response) => {
                if (!response.ok) {
                    throw new Error(`${name}: ${response.status}`);
                }
                return c.put(name, response);
            }))))
        .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names.filter((n) => n.startsWith("arena-") && n !== cache)
            .map((n) => caches.delete(n))))
        .then(() => self.clients.claim()));
});

async function kept(request) {
    return (await caches.match(request, { ignoreSearch: true }))
        || (request.mode === "navigate" ? caches.match("index.html") : undefined);
}

async function fromNetworkOrKept(request) {
    try {
        const response = await fetch(request);
        if (response.ok) {
            const copy = response.clone();
            caches.open(cache).then((c) => c.put(request, copy));
        }
        return response;
    } catch (error) {
        const copy = await kept(request);
        if (copy) {
            return copy;
        }
        throw error;
    }
}

async function keptOrFromNetwork(request) {
    return (await caches.match(request)) || fromNetworkOrKept(request);
}

// A page from the network, unless the network takes longer than navigationWait to answer and
// a copy is kept.
async function navigation(request) {
    const network = fromNetworkOrKept(request);
    const copy = await kept(request);
    if (!copy) {
        return network;
    }
    let timer = 0;
    const late = new Promise((resolve) => {
        timer = setTimeout(() => resolve(copy), navigationWait);
    });
    network.catch(() => {});
    try {
        return await Promise.race([network.catch(() => copy), late]);
    } finally {
        clearTimeout(timer);
    }
}

self.addEventListener("fetch", (event) => {
    const request = event.request;
    const url = new URL(request.url);
    if (request.method === "GET" && url.origin === self.location.origin) {
        event.respondWith(request.mode === "navigate" ? navigation(request)
            : url.searchParams.has("v") ? keptOrFromNetwork(request)
            : fromNetworkOrKept(request));
    }
});
