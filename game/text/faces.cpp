/*
 * Binds each glyph table to its pen rules; constinit sets the faces up before any dynamic
 * initialiser runs, so none can find them unset.
 */
#include "game/text/draw_text.h"
#include "game/text/glyph_tables.h"

//                              ShadeRange DigitAdvance SpaceAdvance   character without a glyph
constinit const Face SmallFace  {10,       5,           NoSpaceAdvance, MissingGlyph::PenTakesPreviousBox, &SmallGlyphs};
constinit const Face MediumFace {20,       10,          6,              MissingGlyph::PenStays,            &MediumGlyphs};
constinit const Face LargeFace  {30,       14,          12,             MissingGlyph::PenStays,            &LargeGlyphs};
