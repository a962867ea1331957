// Caches the app on install so that it starts with no network after the first visit.
// A new build changes VERSION, so the browser installs the new worker, which fetches
// the new files, and drops the old cache once it takes over. The save is in
// localStorage: no cache change can touch it. The files are fetched through the HTTP
// cache, so those the page has just loaded cost a revalidation, not a second download.
// The page is kept once, as './' (the address it is visited at); index.html is answered
// with it, so the first visit does not download the page twice.
const VERSION = '@VERSION@';
const CACHE = 'eggtower-' + VERSION;
const FILES = ['./', 'runtime.js', 'eggtower.js', 'eggtower.wasm', 'manifest.webmanifest',
               'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('eggtower-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// Cache first for the app's own files, the network for anything else; the server's
// answers (health, the API) never come from the cache.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  if (/\/(healthz|v1\/.*)$/.test(url.pathname)) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(url.pathname.endsWith('/index.html') ? './' : request, { ignoreSearch: true })
      .then((hit) => hit || fetch(request))));
});
