// Text on the graphics screens: three bitmap faces drawn pixel by pixel.
#pragma once
#include <string>

struct Face;  // a glyph table with its ShadeRange, DigitAdvance and SpaceAdvance
extern const Face SmallFace;
extern const Face MediumFace;
extern const Face LargeFace;

void DrawText(const Face& face, const std::string& text, int x, int y, int topColour,
              int bottomColour, int spacing);

void DrawSmallText(const std::string& text, int x, int y);
void DrawPromptText(const std::string& text, int x, int y);
void DrawMediumText(const std::string& text, int x, int y);
void DrawNoticeText(const std::string& text, int x, int y);
void DrawLargeText(const std::string& text, int x, int y);
