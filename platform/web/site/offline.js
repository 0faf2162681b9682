// Keeps the site for offline play: registers the service worker once the page
// has loaded, so that fetching the build does not compete with the first
// frames. Browsers allow service workers only in a secure context (HTTPS or
// localhost). A run with a key script stores nothing, the offline copy included.
"use strict";
(() => {
  if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
  if (new URLSearchParams(location.search).has("keys")) return;
  const register = () =>
    navigator.serviceWorker.register("sw.js").catch((error) => console.warn("offline copy not kept:", error));
  if (document.readyState === "complete") register();
  else window.addEventListener("load", register, { once: true });
})();
