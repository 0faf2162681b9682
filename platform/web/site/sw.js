// The offline copy of the site. Every file of one build is kept in a cache
// named for that build, so the game starts and plays with no network after the
// first visit. A new build is fetched in the background while the old one
// plays; it waits, and takes over only when a page starts with no other page of
// the old build open, so a running game is never reloaded or mixed with files
// of another build. The player register lives in IndexedDB, not here, and is
// never touched.
"use strict";

const BUILD = "@DORVEX_BUILD_ID@";
const PREFIX = "dorvex-";
const CACHE = PREFIX + BUILD;
const TAKE_OVER = "dorvex-take-over";
const TAKE_OVER_WAIT_MS = 3000;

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
    await cache.addAll(site.files.map((file) => new Request(file, { cache: "reload" })));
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
// asks it to, at the start of a page.
self.addEventListener("message", (event) => {
  if (event.data === TAKE_OVER) self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(respond(request));
});

async function respond(request) {
  if (request.mode === "navigate" && (await handOver())) return Response.redirect(request.url, 303);
  const cache = await caches.open(CACHE);
  const hit = await cache.match(request, { ignoreSearch: request.mode === "navigate" });
  if (hit) return hit;
  if (request.mode === "navigate" && new URL(request.url).pathname.endsWith("/")) {
    const page = await cache.match("index.html");
    if (page) return page;
  }
  return fetch(request);
}

// At the start of a page: when a newer build has been fetched completely and no
// other page of this build is open (a reload still counts the page it
// replaces), the newer worker takes over and the start is sent to it again.
async function handOver() {
  const waiting = self.registration.waiting;
  if (!waiting) return false;
  const pages = await self.clients.matchAll({ type: "window" });
  if (pages.length > 1) return false;
  const activated = new Promise((resolve) => {
    const check = () => waiting.state === "activated" && resolve(true);
    waiting.addEventListener("statechange", check);
    check();
  });
  waiting.postMessage(TAKE_OVER);
  const timeout = new Promise((resolve) => setTimeout(() => resolve(false), TAKE_OVER_WAIT_MS));
  return Promise.race([activated, timeout]);
}
