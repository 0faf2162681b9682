// Text output: every text on the graphics screens is drawn with these.
#pragma once
#include <string>

#include "game/text/face.h"

extern const Face SmallFace;
extern const Face MediumFace;
extern const Face LargeFace;

// Draws text with its pen starting at x; y is the top of the text line. Each
// set cell is shaded between topColour (favoured on a glyph's first rows) and
// bottomColour with one Random draw. spacing is added to every pen step.
void DrawText(const Face& face, const std::string& text, int x, int y,
              int topColour, int bottomColour, int spacing);

// The styled texts: two or three copies, back copies first, so the last one
// (at x, y) lies on top and the others show as a shadow or rim.
void DrawSmallText(const std::string& text, int x, int y);
void DrawPromptText(const std::string& text, int x, int y);
void DrawMediumText(const std::string& text, int x, int y);
void DrawNoticeText(const std::string& text, int x, int y);
void DrawLargeText(const std::string& text, int x, int y);
