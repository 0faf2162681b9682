#include "hosts/web/web_keys.h"

#include <emscripten.h>

#include <deque>

namespace {
std::deque<BiosKey> pending;
}  // namespace

std::vector<BiosKey> TakePageKeys() {
  std::vector<BiosKey> keys(pending.begin(), pending.end());
  pending.clear();
  return keys;
}

// Called by the page for every keydown (and for the touch pad's keys).
extern "C" EMSCRIPTEN_KEEPALIVE int dorvex_key(const char* code, const char* key, int modifiers) {
  KeyModifiers m;
  m.shift = modifiers & PageShift;
  m.ctrl = modifiers & PageCtrl;
  m.alt = modifiers & PageAlt;
  m.altGraph = modifiers & PageAltGraph;
  m.numLock = modifiers & PageNumLock;
  const KeyPress press = KeystrokesOfPress(code, key, m);
  pending.insert(pending.end(), press.keys.begin(), press.keys.end());
  return (press.used ? PageKeyUsed : 0) | (press.toggleFullscreen ? PageKeyFullscreen : 0) |
         (press.keys.empty() ? 0 : PageKeyTyped);
}
