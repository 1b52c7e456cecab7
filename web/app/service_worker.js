// The site kept for play without a network: each file from the network while there is one
// (so a newly published site is taken at the next load), else the copy kept from the last
// visit. A file named by a digest of its contents (page.js?v=DIGEST) is the same wherever it
// comes from: the copy kept, when there is one, serves at once. The cache's name is the
// site's version: a new site's worker drops the old copies.
const cache = "arena-@VERSION@";
const site = [@FILES@];

self.addEventListener("install", (event) => {
    event.waitUntil(caches.open(cache).then((c) => c.addAll(site)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names.filter((n) => n.startsWith("arena-") && n !== cache)
            .map((n) => caches.delete(n))))
        .then(() => self.clients.claim()));
});

async function fromNetworkOrKept(request) {
    try {
        const response = await fetch(request);
        if (response.ok) {
            const copy = response.clone();
            caches.open(cache).then((c) => c.put(request, copy));
        }
        return response;
    } catch (error) {
        const kept = await caches.match(request, { ignoreSearch: true })
            || (request.mode === "navigate" ? await caches.match("index.html") : undefined);
        if (kept) {
            return kept;
        }
        throw error;
    }
}

async function keptOrFromNetwork(request) {
    return (await caches.match(request)) || fromNetworkOrKept(request);
}

self.addEventListener("fetch", (event) => {
    const request = event.request;
    const url = new URL(request.url);
    if (request.method === "GET" && url.origin === self.location.origin) {
        event.respondWith(url.searchParams.has("v") ? keptOrFromNetwork(request)
                                                    : fromNetworkOrKept(request));
    }
});
