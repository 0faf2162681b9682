// Keys from the page. Each press goes through the key table when it happens,
// so the page learns at once whether the game uses it, and waits here until
// the host puts its keystrokes into the keyboard buffer from its own hooks.
#pragma once
#include <vector>

#include "hosts/common/key_table.h"

// The keystrokes pressed since the last call, oldest first.
std::vector<BiosKey> TakePageKeys();

// Modifier bits of the page's calls.
enum PageModifier { PageShift = 1, PageCtrl = 2, PageAlt = 4, PageNumLock = 8, PageAltGraph = 16 };
// What a press did, as bits.
enum PageKeyResult { PageKeyUsed = 1, PageKeyFullscreen = 2, PageKeyTyped = 4 };

extern "C" int dorvex_key(const char* code, const char* key, int modifiers);

// The page's gamepad (the Gamepad API's standard layout): the buttons held as
// PadBit flags, the left stick, the page's time in ms. Returns PageKeyTyped
// when keys came, PagePickerOpen while the name picker shows, and the cell
// picked in bits 8..11 (row) and 12..15 (column).
enum PagePadResult { PagePickerOpen = 8 };
extern "C" int dorvex_pad(int held, int stickX, int stickY, int millis);
// The label of a cell of the picker, for the page that draws it.
extern "C" const char* dorvex_picker_label(int row, int column);
