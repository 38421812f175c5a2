// Keeps the page for offline play: the first visit stores every file of this build; later visits
// take the content-hashed files from the store and ask the network for index.html first, so a
// new build arrives when there is a network and the stored one starts when there is none.
'use strict';
const files = self.RUBBLE_FILES;  // the page's files, filled in by the build
const store = 'rubble-' + self.RUBBLE_BUILD;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(store).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('rubble-') && n !== store).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (/\/(index\.html)?$/.test(new URL(request.url).pathname)) {
    event.respondWith(fetch(request).then((response) => {
      if (response.ok) {
        const copy = response.clone();
        caches.open(store).then((cache) => cache.put('./', copy));
      }
      return response;
    }).catch(() => caches.open(store).then((cache) => cache.match('./')).then((r) => r || Response.error())));
    return;
  }
  event.respondWith(caches.open(store).then((cache) => cache.match(request).then((hit) => hit || fetch(request))));
});
