// The offline copy of the site. Every file of one build is kept in a cache
// named for that build, so the game starts and plays with no network after the
// first visit. A new build is fetched in the background while the old one
// plays; it waits, and takes over only when a page starts with no other page of
// the site open, so a running game is never reloaded, and every page gets all
// its files from one build. The player register lives in IndexedDB, not here, and is
// never touched.
"use strict";

const BUILD = "@DORVEX_BUILD_ID@";
const PREFIX = "dorvex-";
const CACHE = PREFIX + BUILD;
const TAKE_OVER = "dorvex-take-over";
const HAND_OVER_RETRY_MS = 10000;

self.addEventListener("install", (event) => {
  event.waitUntil(precache());
});

// The site's list of files names the build it belongs to; a list of another
// build means the site changed under us, and this worker is not installed (the
// browser tries again at the next start).
async function precache() {
  const listing = await fetch("files.json", { cache: "no-store" });
  if (!listing.ok) throw new Error("files.json: HTTP " + listing.status);
  const site = await listing.json();
  if (site.build !== BUILD) throw new Error("files.json is of build " + site.build + ", not " + BUILD);
  const cache = await caches.open(CACHE);
  try {
    // Revalidated with the server: what the page has just loaded comes from the
    // browser's HTTP cache without a second download, and nothing stale does.
    await cache.addAll(site.files.map((file) => new Request(file, { cache: "no-cache" })));
  } catch (error) {
    await caches.delete(CACHE);
    throw error;
  }
}

self.addEventListener("activate", (event) => {
  event.waitUntil(dropOtherBuilds());
});

async function dropOtherBuilds() {
  for (const name of await caches.keys())
    if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
}

// A waiting worker of a newer build takes over only when the worker in charge
// tells it to, at the start of a page.
self.addEventListener("message", (event) => {
  if (event.data === TAKE_OVER) self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(respond(request));
});

async function respond(request) {
  const navigation = request.mode === "navigate";
  if (navigation && (await handOver()))
    return new Response(HAND_OVER_PAGE, { headers: { "Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store" } });
  const cache = await caches.open(CACHE);
  const hit = await cache.match(request, { ignoreSearch: navigation });
  if (hit) return hit;
  if (navigation && new URL(request.url).pathname.endsWith("/")) {
    const page = await cache.match("index.html");
    if (page) return page;
  }
  return fetch(request);
}

// At the start of a page: when a newer build has been fetched completely and no
// other page of the site is open (a reload still counts the page it replaces),
// the newer worker is told to take over, and the start is answered with a page
// that starts again as soon as it has: every file then comes from the newer
// build. (The browser activates the newer worker only once this one has
// answered, so the start cannot simply wait for it here.) One try at a time.
let handOverTried = 0;

async function handOver() {
  const waiting = self.registration.waiting;
  if (!waiting || Date.now() - handOverTried < HAND_OVER_RETRY_MS) return false;
  const pages = await self.clients.matchAll({ type: "window", includeUncontrolled: true });
  if (pages.length > 1) return false;
  handOverTried = Date.now();
  waiting.postMessage(TAKE_OVER);
  return true;
}

const HAND_OVER_PAGE = `<!doctype html>
<meta charset="utf-8"><title>DORVEX</title><style>html { background: #000; }</style>
<script>
  let started = false;
  const start = () => { if (!started) { started = true; location.reload(); } };
  const check = () => navigator.serviceWorker.getRegistration().then((r) => { if (!r || !r.waiting) start(); });
  navigator.serviceWorker.addEventListener("controllerchange", start);
  setInterval(check, 100);
  setTimeout(start, ${HAND_OVER_RETRY_MS / 2});
</script>`;
