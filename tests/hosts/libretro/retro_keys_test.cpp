// RetroArch's keyboard events as the PC's keystrokes: its key codes named as
// the shared key table names keys, and a character that comes on its own
// after its press typed once.
#include <gtest/gtest.h>
#include <libretro.h>

#include <vector>

#include "hosts/libretro/retro_keys.h"

namespace {
using Keys = std::vector<BiosKey>;

TEST(RetroKeys, EventsBecomeTheKeystrokesOfAPc) {
  struct Case {
    const char* what;
    unsigned keycode;
    uint32_t character;
    uint16_t mods;
    Keys keys;
  } cases[] = {
      {"letter", RETROK_a, 'a', 0, {{'a', 0}}},
      {"shifted letter", RETROK_a, 'A', RETROKMOD_SHIFT, {{'A', 0}}},
      {"digit", RETROK_5, '5', 0, {{'5', 0}}},
      {"Enter", RETROK_RETURN, 13, 0, {{13, 28}}},
      {"Esc", RETROK_ESCAPE, 27, 0, {{27, 1}}},
      {"Backspace", RETROK_BACKSPACE, 8, 0, {{8, 14}}},
      {"Up", RETROK_UP, 0, 0, {{0, 72}}},
      {"PgDn", RETROK_PAGEDOWN, 0, 0, {{0, 81}}},
      {"F3", RETROK_F3, 0, 0, {{0, 61}}},
      {"Ctrl-L without a character", RETROK_l, 0, RETROKMOD_CTRL, {{12, 38}}},
      {"Ctrl-L with its control character", RETROK_l, 12, RETROKMOD_CTRL, {{12, 38}}},
      {"keypad 7 with Num Lock", RETROK_KP7, '7', RETROKMOD_NUMLOCK, {{'7', 71}}},
      {"keypad 7 without", RETROK_KP7, 0, 0, {{0, 71}}},
      {"Shift alone", RETROK_LSHIFT, 0, RETROKMOD_SHIFT, {}},
      {"a key the table does not know", RETROK_F15, 0, 0, {}},
      {"e acute types nothing", RETROK_e, 0xE9, 0, {}},
  };
  for (const Case& c : cases) {
    RetroKeyboard keyboard;
    EXPECT_EQ(keyboard.Event(true, c.keycode, c.character, c.mods), c.keys) << c.what;
    EXPECT_EQ(keyboard.Event(false, c.keycode, 0, c.mods), Keys{}) << c.what << ": let go";
  }
}

TEST(RetroKeys, ACharacterAfterItsPressIsTypedOnce) {
  RetroKeyboard keyboard;
  // The press without its character, then the character alone.
  EXPECT_EQ(keyboard.Event(true, RETROK_b, 0, 0), Keys{});
  EXPECT_EQ(keyboard.Event(true, RETROK_UNKNOWN, 'b', 0), (Keys{{'b', 0}}));
  // The press with its character, then the same character alone again.
  EXPECT_EQ(keyboard.Event(true, RETROK_c, 'c', 0), (Keys{{'c', 0}}));
  EXPECT_EQ(keyboard.Event(true, RETROK_UNKNOWN, 'c', 0), Keys{});
  EXPECT_EQ(keyboard.Event(true, RETROK_UNKNOWN, 'd', 0), (Keys{{'d', 0}})) << "a character of its own";
}

TEST(RetroKeys, KeyCodesAreNamedAsTheKeyTableNamesKeys) {
  EXPECT_EQ(RetroCodeName(RETROK_q), "KeyQ");
  EXPECT_EQ(RetroCodeName(RETROK_0), "Digit0");
  EXPECT_EQ(RetroCodeName(RETROK_KP0), "Numpad0");
  EXPECT_EQ(RetroCodeName(RETROK_F12), "F12");
  EXPECT_EQ(RetroCodeName(RETROK_KP_ENTER), "NumpadEnter");
  EXPECT_EQ(RetroCodeName(RETROK_LAST), "");
}
}  // namespace
