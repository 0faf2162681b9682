/*
 * Turns the console's character cells into pixels, one byte each, by looking up every cell's glyph
 * and setting only its lit pixels.
 */
#include "hosts/common/text_screen.h"

#include <cstring>

#include "hosts/common/text_font.h"
#include "pc/console.h"

void DrawTextScreen(uint8_t* frame) {
  std::memset(frame, 0, 640 * 480);
  const char* cells = ConsoleCells();
  for (int row = 0; row < ConsoleRows; ++row)
    for (int col = 0; col < ConsoleColumns; ++col) {
      const uint8_t* glyph = FontGlyph(static_cast<unsigned char>(cells[row * ConsoleColumns + col]));
      for (int y = 0; y < FontHeight; ++y)
        for (int x = 0; x < FontWidth; ++x)
          if (glyph[y] & (0x80 >> x))
            frame[(TextScreenTop + row * FontHeight + y) * 640 + col * FontWidth + x] = 7;
    }
}
