/*
 * Turns key presses and pad readings into keystrokes as they arrive and appends both to one queue,
 * so their order holds until TakePageKeys hands the whole queue over and empties it.
 */
#include "hosts/web/web_keys.h"

#include <emscripten.h>

#include <deque>
#include <string>

#include "hosts/common/pad_picker.h"

namespace {
std::deque<BiosKey> pending;
PadInput pad;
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

extern "C" EMSCRIPTEN_KEEPALIVE int dorvex_pad(int held, int stickX, int stickY, int millis) {
  const uint16_t buttons = uint16_t(held) | StickDirections(stickX, stickY);
  const std::vector<BiosKey> keys = pad.Update(buttons, uint32_t(millis));
  pending.insert(pending.end(), keys.begin(), keys.end());
  const PadPicker& picker = pad.Picker();
  // Row and column get four bits each, so a row above 15 would spill into the column: row 2,
  // column 3 add 512 + 12288 = 12800.
  return (keys.empty() ? 0 : PageKeyTyped) | (pad.PickerOpen() ? PagePickerOpen : 0) | picker.Row() << 8 |
         picker.Column() << 12;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* dorvex_picker_label(int row, int column) {
  // Static, so the returned pointer outlives the call; the next call changes the text, so the
  // caller must copy it before then.
  static std::string label;
  label = std::string(PadPicker::CellLabel(row, column));
  return label.c_str();
}
