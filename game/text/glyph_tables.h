// The glyph tables behind the three faces. The small one is written out in
// small_glyphs.cpp; the medium and large ones are generated at build time from
// the drawings in text/faces/ by tools/make_face.
#pragma once
#include "game/text/face.h"

extern const GlyphTable SmallGlyphs;
extern const GlyphTable MediumGlyphs;
extern const GlyphTable LargeGlyphs;
