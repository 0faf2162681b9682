// The window host's keys as BIOS keystrokes, through the names of the key table.
#include <gtest/gtest.h>

#include "hosts/sdl/key_map.h"

namespace {
// Each check hands MapKeyDown a keycode, a scancode and a modifier mask and looks at the KeyAction
// that comes back. A table of Case rows, walked in one loop, covers the main keys, the grey
// movement keys, the function keys and the keys the host keeps for itself. The keypad has its own
// test, because its result also turns on Num Lock and Shift. A key value counts only when the
// action is a keystroke; for the other kinds the kind alone is compared.
struct Case {
  const char* what;
  SDL_Keycode sym;
  SDL_Scancode code;
  uint16_t mod;
  KeyAction::Kind kind;
  BiosKey key;
};

// A row of this kind must give the right kind and also the right character and scan code.
constexpr auto K = KeyAction::Keystroke;
constexpr auto T = KeyAction::Typed;  // typed through the text event
// The key gives neither a keystroke nor text, as with Ctrl+Up.
constexpr auto D = KeyAction::Dropped;
constexpr auto F = KeyAction::ToggleFullscreen;
constexpr auto C = KeyAction::ToggleClearView;

// Character 0 in a keystroke row means that the scan field alone tells the key. Ctrl with a letter
// gives the letter's place in the alphabet, so Ctrl-L is 12. Modifiers can also change the scan
// field: F1 is 59 plain, 84 with Shift, 94 with Ctrl and 104 with Alt, and Right goes from 77 to
// 116 with Ctrl. The {0, 0} in rows of other kinds only fills the field.
const Case Cases[] = {
    {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, K, {13, 28}},
    {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, K, {27, 1}},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, K, {8, 14}},
    {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, K, {9, 15}},
    {"Ctrl-L", SDLK_l, SDL_SCANCODE_L, KMOD_LCTRL, K, {12, 38}},
    {"Ctrl-S", SDLK_s, SDL_SCANCODE_S, KMOD_RCTRL, K, {19, 31}},
    {"Ctrl-A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, K, {1, 30}},
    {"Ctrl-Z", SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_SHIFT, K, {26, 44}},
    // The layout names the letter: on AZERTY the key at Q's place is A.
    {"Ctrl-A on AZERTY", SDLK_a, SDL_SCANCODE_Q, KMOD_LCTRL, K, {1, 30}},
    {"Alt+N", SDLK_n, SDL_SCANCODE_N, KMOD_LALT, K, {0, 49}},
    {"Alt+Q", SDLK_q, SDL_SCANCODE_Q, KMOD_LALT, K, {0, 16}},
    {"Alt+1", SDLK_1, SDL_SCANCODE_1, KMOD_LALT, K, {0, 120}},
    {"Alt+0", SDLK_0, SDL_SCANCODE_0, KMOD_LALT, K, {0, 129}},
    {"AltGr+Q types its character", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, T, {0, 0}},
    {"plain letter", SDLK_n, SDL_SCANCODE_N, 0, T, {0, 0}},
    {"shifted letter", SDLK_n, SDL_SCANCODE_N, KMOD_LSHIFT, T, {0, 0}},
    {"digit", SDLK_4, SDL_SCANCODE_4, 0, T, {0, 0}},
    {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, T, {0, 0}},
    {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, K, {0, 72}},
    {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, K, {0, 80}},
    {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, K, {0, 75}},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, K, {0, 77}},
    {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, K, {0, 71}},
    {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, K, {0, 73}},
    {"End", SDLK_END, SDL_SCANCODE_END, 0, K, {0, 79}},
    {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, K, {0, 81}},
    {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, K, {0, 82}},
    {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, K, {0, 83}},
    {"grey Up ignores Num Lock", SDLK_UP, SDL_SCANCODE_UP, KMOD_NUM, K, {0, 72}},
    {"Ctrl+Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_LCTRL, K, {0, 116}},
    {"Ctrl+Up has no code", SDLK_UP, SDL_SCANCODE_UP, KMOD_LCTRL, D, {0, 0}},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, K, {0, 59}},
    {"F2", SDLK_F2, SDL_SCANCODE_F2, 0, K, {0, 60}},
    {"F3", SDLK_F3, SDL_SCANCODE_F3, 0, K, {0, 61}},
    {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, K, {0, 68}},
    {"Shift+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, K, {0, 84}},
    {"Ctrl+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LCTRL, K, {0, 94}},
    {"Alt+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LALT, K, {0, 104}},
    // Host keys never reach the game.
    {"F12, which has no code, switches the clear view", SDLK_F12, SDL_SCANCODE_F12, 0, C, {0, 0}},
    {"F11", SDLK_F11, SDL_SCANCODE_F11, 0, F, {0, 0}},
    {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, F, {0, 0}},
    {"Right Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT, F, {0, 0}},
    {"Alt+keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_LALT, F, {0, 0}},
};

TEST(KeyMap, KeysBecomeBiosKeystrokes) {
  for (const Case& c : Cases) {
    KeyAction r = MapKeyDown(c.sym, c.code, c.mod);
    EXPECT_EQ(r.kind, c.kind) << c.what;
    // The test is on the expected kind, so a keystroke row that comes back as another kind reports
    // its key mismatches too.
    if (c.kind == K) {
      EXPECT_EQ(r.key.ch, c.key.ch) << c.what;
      EXPECT_EQ(r.key.scan, c.key.scan) << c.what;
    }
  }
}

TEST(KeyMap, KeypadGivesDigitsWithNumLockAndMovesWithout) {
  struct Pad {
    SDL_Keycode sym;
    SDL_Scancode code;
    // The expected keys with Num Lock on and off; the scan code is the same in both and only the
    // character differs.
    BiosKey on, off;
  };
  // Keypad 7 gives {'7', 71} or {0, 71}, and the second is what the grey Home key gives in Cases.
  // Keypad 5 is left out because it has no movement to fall back on.
  const Pad pads[] = {
      {SDLK_KP_7, SDL_SCANCODE_KP_7, {'7', 71}, {0, 71}}, {SDLK_KP_8, SDL_SCANCODE_KP_8, {'8', 72}, {0, 72}},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, {'9', 73}, {0, 73}}, {SDLK_KP_4, SDL_SCANCODE_KP_4, {'4', 75}, {0, 75}},
      {SDLK_KP_6, SDL_SCANCODE_KP_6, {'6', 77}, {0, 77}}, {SDLK_KP_1, SDL_SCANCODE_KP_1, {'1', 79}, {0, 79}},
      {SDLK_KP_2, SDL_SCANCODE_KP_2, {'2', 80}, {0, 80}}, {SDLK_KP_3, SDL_SCANCODE_KP_3, {'3', 81}, {0, 81}},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, {'0', 82}, {0, 82}}, {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, {'.', 83}, {0, 83}},
  };
  for (const Pad& p : pads) {
    const SDL_Keycode sym = p.sym;
    KeyAction on = MapKeyDown(sym, p.code, KMOD_NUM);
    KeyAction off = MapKeyDown(sym, p.code, KMOD_NONE);
    // A wrong kind ends the test here, since the key comparisons below mean something only for
    // keystrokes.
    ASSERT_EQ(on.kind, K) << int(p.code);
    ASSERT_EQ(off.kind, K) << int(p.code);
    EXPECT_EQ(on.key, p.on) << "Num Lock on, keypad " << int(p.code);
    EXPECT_EQ(off.key, p.off) << "Num Lock off, keypad " << int(p.code);
    // Shift turns Num Lock around for the key, as on a PC.
    EXPECT_EQ(MapKeyDown(sym, p.code, KMOD_NUM | KMOD_LSHIFT).key, p.off);
    // Shift alone acts like Num Lock alone, so Shift with keypad 7 gives {'7', 71}; with both set
    // the two cancel out.
    EXPECT_EQ(MapKeyDown(sym, p.code, KMOD_LSHIFT).key, p.on);
  }
  // The extra parentheses keep the macro from splitting the braces at their comma.
  EXPECT_EQ(MapKeyDown(SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NUM).key, (BiosKey{'5', 76}));
  EXPECT_EQ(MapKeyDown(SDLK_KP_5, SDL_SCANCODE_KP_5, 0).kind, D) << "keypad 5 without Num Lock";
  // The same keystroke as the main Enter key; only with Alt does keypad Enter become the
  // fullscreen switch.
  EXPECT_EQ(MapKeyDown(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0).key, (BiosKey{13, 28}));
  // Plus gives its character without Num Lock, unlike the digits.
  EXPECT_EQ(MapKeyDown(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0).key, (BiosKey{'+', 78}));
  // Ctrl changes the scan field here as it does for the grey arrows: 119 in place of the plain 71.
  EXPECT_EQ(MapKeyDown(SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_LCTRL).key, (BiosKey{0, 119}))
      << "Ctrl+keypad Home";
}

}  // namespace
