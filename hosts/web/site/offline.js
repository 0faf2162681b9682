// Keeps the site for offline play: registers the service worker once the game
// runs, so that its fetching the build competes with nothing the first frames
// need and finds the page's own files in the browser's HTTP cache. Browsers
// allow service workers only in a secure context (HTTPS or localhost). A run
// with a key script stores nothing, the offline copy included.
"use strict";
(() => {
  if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
  const keys = (options) => new URLSearchParams(options).has("keys");
  if (keys(location.search) || keys(location.hash.slice(1))) return;
  const register = () =>
    navigator.serviceWorker.register("sw.js").catch((error) => console.warn("offline copy not kept:", error));
  const loaded = new Promise((resolve) =>
    document.readyState === "complete" ? resolve() : window.addEventListener("load", resolve, { once: true }));
  const running = window.dorvex && window.dorvex.ready ? window.dorvex.ready : Promise.resolve();
  Promise.all([loaded, running]).then(register);
})();
