/*
 * Builds each style from repeated DrawText calls on one string that differ only in offset and
 * colours. Face and spacing must match within a style, or the copies drift apart glyph by glyph.
 */
#include "game/text/draw_text.h"

// Back copies first; the last call draws the text at its own position on top.

void DrawSmallText(const std::string& text, int x, int y) {
  DrawText(SmallFace, text, x + 3, y + 1, 14, 14, 1);
  DrawText(SmallFace, text, x + 1, y, 12, 12, 1);
  DrawText(SmallFace, text, x, y, 11, 11, 1);
}

void DrawPromptText(const std::string& text, int x, int y) {
  // Top and bottom colours differ in both copies, so this style is shaded down the glyph; the
  // others pass equal pairs.
  DrawText(SmallFace, text, x + 1, y, 4, 2, 1);
  DrawText(SmallFace, text, x, y, 8, 6, 1);
}

void DrawMediumText(const std::string& text, int x, int y) {
  DrawText(MediumFace, text, x + 4, y + 2, 14, 14, 1);
  DrawText(MediumFace, text, x + 1, y + 1, 11, 11, 1);
  DrawText(MediumFace, text, x, y, 12, 12, 1);
}

void DrawNoticeText(const std::string& text, int x, int y) {
  DrawText(MediumFace, text, x + 4, y + 2, 14, 14, 1);
  DrawText(MediumFace, text, x + 1, y + 1, 1, 1, 1);
  DrawText(MediumFace, text, x, y, 9, 9, 1);
}

void DrawLargeText(const std::string& text, int x, int y) {
  DrawText(LargeFace, text, x + 5, y + 4, 14, 14, 3);
  DrawText(LargeFace, text, x + 2, y + 2, 11, 11, 3);
  DrawText(LargeFace, text, x, y, 12, 12, 3);
}
