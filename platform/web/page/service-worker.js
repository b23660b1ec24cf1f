// Keeps the whole site on the device, so that after one visit the game starts and plays with no
// network. The files and the hashes of their contents are written in below when the site is
// built (make_service_worker.py): a new build is a new worker, which the browser fetches in the
// background. It fills a cache of its own and serves from it from the next start of the page
// on; a game in progress is never reloaded. The old cache goes once the new one is complete.
'use strict';
const FILES = /*@FILES@*/{};
const PREFIX = 'tessaline-';
const CACHE = PREFIX + '@VERSION@';

async function sha256(response) {
    const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
    return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file of this version: taken from an older cache when it has not changed (a new build
// mostly changes the game, not its fonts), else from the network, and checked against its hash
// either way, so that a server caught half way through an upload fails this attempt instead of
// mixing two versions. The browser tries again at its next update check.
async function fetchFile(name, hash, older) {
    for (const cache of older) {
        const kept = await cache.match(name);
        if (kept && (await sha256(kept)) === hash) return kept;
    }
    const response = await fetch(new Request(name, {cache: 'reload'}));
    if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
    if ((await sha256(response)) !== hash) throw new Error(`${name} is not the file this version lists`);
    return response;
}

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const names = (await caches.keys()).filter((k) => k.startsWith(PREFIX) && k !== CACHE);
        const older = await Promise.all(names.map((k) => caches.open(k)));
        const cache = await caches.open(CACHE);
        for (const [name, hash] of Object.entries(FILES)) await cache.put(name, await fetchFile(name, hash, older));
        // Complete: in use from the next start on. A page already running has loaded everything
        // it needs and asks for nothing more, so its game goes on as it was.
        await self.skipWaiting();
    })());
});


self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys())
            if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
        await self.clients.claim();
    })());
});

// Cache first: every file of the site comes from the cache; anything else goes to the network
// as if there were no worker.
self.addEventListener('fetch', (event) => {
    const request = event.request;
    const scope = self.registration.scope;
    if (request.method !== 'GET' || !request.url.startsWith(scope)) return;
    const url = new URL(request.url);
    const name = url.href.slice(scope.length, url.href.length - url.search.length - url.hash.length) || 'index.html';
    if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;
    event.respondWith((async () => {
        const cached = await caches.match(name, {cacheName: CACHE});
        return cached || fetch(request);
    })());
});
