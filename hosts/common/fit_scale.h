// Where the 640 x 480 picture goes in a window or a page: as large as fits
// with square pixels. A whole scale is kept where it fills nearly as much as
// the fit would; otherwise the picture is resampled by how much of each
// screen pixel every game pixel covers, so each game pixel's edge blends into
// at most one screen pixel and the picture stays sharp at any size.
#pragma once
#include <cstdint>
#include <string>

enum class ScaleMode { Fit, Whole };  // Whole: whole scales only, as the game was shown before fit

struct PicturePlace {
  int x = 0, y = 0, w = 0, h = 0;  // the picture's rectangle in the area
  int whole = 0;                   // its whole scale, or 0 where it is resampled
  bool operator==(const PicturePlace&) const = default;
};

// A whole scale is kept while it is at least this part of the fit's size.
constexpr double WholeEnough = 0.95;

// The picture's place in an area of w x h pixels (centred). A fitted picture
// is a multiple of 4 x 3 pixels, so its pixels stay square. In Whole mode an
// area smaller than the picture shows its top left at scale 1.
PicturePlace PlacePicture(int areaW, int areaH, ScaleMode mode);

// DORVEX_SCALE as a mode: "whole" or "fit" (a number, the window's opening
// scale, leaves the fit on); false for anything else.
bool ParseScaleMode(const char* text, ScaleMode& mode);

// Resamples the part of a 640 x 480 frame that the frame rectangle (x, y, w, h)
// shows into the picture at `place` of an area of `pitch` pixels a row (the
// picture's own pixels only, clipped to clipW x clipH of the area). Every byte
// of a pixel is blended alike, so any channel order works. Returns the area
// rectangle written (x, y, w, h).
struct AreaRect { int x = 0, y = 0, w = 0, h = 0; };
AreaRect ResampleRect(const uint32_t* frame, int x, int y, int w, int h, const PicturePlace& place, uint32_t* area,
                      int pitch, int clipW, int clipH);
