// The offline copy of the game: every file of one build in a cache named after the build, served from
// there first. A new build (a new sw.js) fills a cache of its own and takes over once no page of the old
// one is open, then drops the old cache: a page never mixes files of two builds.
"use strict";
const VERSION = "@PLUMTANGLE_VERSION@";
const FILES = /*PLUMTANGLE_FILES*/ [];
const CACHE = "plumtangle-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" })))),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("plumtangle-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page's address carries its parameters (?seed=...): every address of the page is the one page.
  const key = request.mode === "navigate" ? new URL("./", self.registration.scope).href : request;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(key, { ignoreSearch: request.mode === "navigate" }))
      .then((hit) => hit || fetch(request)),
  );
});
