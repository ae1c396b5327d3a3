// The page's files kept in the browser, so that the page starts and works
// without its server after one visit. The server is asked first, so that a
// new build is taken as soon as it is there; its files are kept for the
// next time the server cannot be reached.
'use strict';
const Files = ['./', 'index.html', 'vimra.js', 'vimra.wasm', 'manifest.webmanifest', 'vimra.svg'];
const Kept = 'vimra-side';

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Kept).then((kept) => kept.addAll(Files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => { event.waitUntil(self.clients.claim()); });

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(Kept).then((kept) => kept.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, {ignoreSearch: true}).then((kept) => kept || Response.error())));
});
