// The offline copy of the site. Every file of one build is kept in a cache
// named for that build, so the game starts and plays with no network after the
// first visit. A new build is fetched in the background while the old one
// plays; it waits, and takes over only when a page starts with no other page of
// the old build open, so a running game is never reloaded, and every page gets
// all its files from one build. The player register lives in IndexedDB, not here, and is
// never touched.
"use strict";

const BUILD = "@DORVEX_BUILD_ID@";
const PREFIX = "dorvex-";
const CACHE = PREFIX + BUILD;
const ASK_BUILD = "dorvex-build?";
const TAKE_OVER = "dorvex-take-over";
const ASK_WAIT_MS = 1000;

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

// A waiting worker of a newer build names its build when asked, and takes
// over only when the worker in charge tells it to, at the start of a page.
self.addEventListener("message", (event) => {
  if (event.data === ASK_BUILD && event.ports[0]) event.ports[0].postMessage(BUILD);
  if (event.data === TAKE_OVER) self.skipWaiting();
});

// Pages started on the newer build while this worker still answers their
// requests: client id -> the newer build's cache.
const handedOver = new Map();

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(respond(event));
});

async function respond(event) {
  const request = event.request;
  const navigation = request.mode === "navigate";
  let name = handedOver.get(event.clientId) || CACHE;
  if (navigation) {
    const newer = await handOver();
    if (newer) {
      name = newer;
      handedOver.set(event.resultingClientId, newer);
    }
  }
  const cache = await caches.open(name);
  const hit = await cache.match(request, { ignoreSearch: navigation });
  if (hit) return hit;
  if (navigation && new URL(request.url).pathname.endsWith("/")) {
    const page = await cache.match("index.html");
    if (page) return page;
  }
  return fetch(request);
}

// At the start of a page: when a newer build has been fetched completely and no
// other page of this build is open (a reload still counts the page it
// replaces), the page starts on the newer build, and its worker takes over as
// soon as this one has answered (the browser activates it then). Returns the
// newer build's cache, or null to start on this build.
async function handOver() {
  const waiting = self.registration.waiting;
  if (!waiting) return null;
  const pages = await self.clients.matchAll({ type: "window" });
  if (pages.length > 1) return null;
  const build = await askBuild(waiting);
  if (!build || !(await caches.has(PREFIX + build))) return null;
  waiting.postMessage(TAKE_OVER);
  return PREFIX + build;
}

function askBuild(worker) {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = (event) => resolve(event.data);
    setTimeout(() => resolve(null), ASK_WAIT_MS);
    worker.postMessage(ASK_BUILD, [channel.port2]);
  });
}
