// Where the picture goes on a screen, and how sharp it stays when resampled.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/common/fit_scale.h"

namespace {
TEST(FitScale, ThePictureFillsTheScreensPeopleHave) {
  struct Case {
    const char* what;
    int w, h;
    ScaleMode mode;
    PicturePlace place;
  };
  const Case cases[] = {
      // A whole scale where it fills (nearly) as much as a fit would.
      {"VGA itself", 640, 480, ScaleMode::Fit, {0, 0, 640, 480, 1}},
      {"1280 x 960", 1280, 960, ScaleMode::Fit, {0, 0, 1280, 960, 2}},
      {"1280 x 1024", 1280, 1024, ScaleMode::Fit, {0, 32, 1280, 960, 2}},
      {"2560 x 1440", 2560, 1440, ScaleMode::Fit, {320, 0, 1920, 1440, 3}},
      {"1300 x 980: 2 is 98 % of the fit", 1300, 980, ScaleMode::Fit, {10, 10, 1280, 960, 2}},
      // Fitted, centred, in steps of 4 x 3 pixels.
      {"1366 x 768 laptop", 1366, 768, ScaleMode::Fit, {171, 0, 1024, 768, 0}},
      {"1920 x 1080", 1920, 1080, ScaleMode::Fit, {240, 0, 1440, 1080, 0}},
      {"1920 x 1200", 1920, 1200, ScaleMode::Fit, {160, 0, 1600, 1200, 0}},
      {"3840 x 2160: 4 is 89 % of the fit", 3840, 2160, ScaleMode::Fit, {480, 0, 2880, 2160, 0}},
      {"1280 x 800 less a bar", 1280, 770, ScaleMode::Fit, {128, 1, 1024, 768, 0}},
      {"a phone held upright, 1170 device pixels", 1170, 2300, ScaleMode::Fit, {1, 712, 1168, 876, 0}},
      {"smaller than the picture", 320, 300, ScaleMode::Fit, {0, 30, 320, 240, 0}},
      // Whole scales only: as before fit came.
      {"whole: 1366 x 768", 1366, 768, ScaleMode::Whole, {363, 144, 640, 480, 1}},
      {"whole: 1920 x 1080", 1920, 1080, ScaleMode::Whole, {320, 60, 1280, 960, 2}},
      {"whole: too small shows the top left", 600, 400, ScaleMode::Whole, {0, 0, 640, 480, 1}},
  };
  for (const Case& c : cases) {
    const PicturePlace p = PlacePicture(c.w, c.h, c.mode);
    EXPECT_EQ(p, c.place) << c.what << ": got " << p.x << "," << p.y << " " << p.w << "x" << p.h << " whole "
                          << p.whole;
  }
}

TEST(FitScale, ReadsTheSetting) {
  ScaleMode m;
  EXPECT_TRUE(ParseScaleMode("whole", m) && m == ScaleMode::Whole);
  EXPECT_TRUE(ParseScaleMode("fit", m) && m == ScaleMode::Fit);
  EXPECT_TRUE(ParseScaleMode("3", m) && m == ScaleMode::Fit) << "an opening scale leaves the fit on";
  for (const char* bad : {"", "0", "17", "2x", "Whole"}) EXPECT_FALSE(ParseScaleMode(bad, m)) << bad;
}

// A frame of vertical stripes, two game pixels white and three black, and the
// same turned, resampled to `place`: every edge between two game pixels is at
// most one screen pixel of blend wide, and every other screen pixel is a pure
// game pixel.
void ExpectSharp(const PicturePlace& place) {
  std::vector<uint32_t> frame(640 * 480);
  auto stripe = [](int i) { return i % 5 < 2 ? 0xFFFFFFFFu : 0xFF000000u; };
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) frame[size_t(y) * 640 + x] = y < 240 ? stripe(x) : stripe(y);
  const int aw = place.x + place.w + 3, ah = place.y + place.h + 3;
  std::vector<uint32_t> area(size_t(aw) * ah, 0x12345678u);
  const AreaRect r = ResampleRect(frame.data(), 0, 0, 640, 480, place, area.data(), aw, aw, ah);
  EXPECT_EQ(r.x, place.x);
  EXPECT_EQ(r.w, place.w);
  EXPECT_EQ(area[size_t(place.y + place.h) * aw + place.x], 0x12345678u) << "nothing written below the picture";
  auto pure = [](uint32_t p) { return p == 0xFFFFFFFFu || p == 0xFF000000u; };
  // Along a row of the top half and down a column of the bottom half.
  auto check = [&](auto at, int n, const char* what) {
    int blendsInARow = 0, worst = 0, blends = 0;
    for (int i = 0; i < n; ++i) {
      const uint32_t p = at(i);
      ASSERT_EQ(p >> 24, 0xFFu) << what << " alpha kept";
      blendsInARow = pure(p) ? 0 : blendsInARow + 1;
      blends += !pure(p);
      worst = std::max(worst, blendsInARow);
    }
    EXPECT_LE(worst, 1) << what << ": an edge blends into one screen pixel at most (" << place.w << " wide)";
    if (!place.whole && place.w % 640) {
      EXPECT_GT(blends, 0) << what << ": resampled, not dropped or doubled";
    }
  };
  const int row = place.y + place.h / 4, column = place.x + place.w / 2;
  check([&](int i) { return area[size_t(row) * aw + place.x + i]; }, place.w, "across the columns");
  check([&](int i) { return area[size_t(place.y + place.h / 2 + 2 + i) * aw + column]; }, place.h / 2 - 4,
        "down the rows");
}

TEST(FitScale, GamePixelEdgesStayWithinOneScreenPixel) {
  for (auto [w, h] : {std::pair{1366, 768}, {1920, 1080}, {1280, 770}, {1170, 2300}, {1000, 750}, {700, 525},
                      {1280, 960}, {2000, 1500}})
    ExpectSharp(PlacePicture(w, h, ScaleMode::Fit));
}

TEST(FitScale, AChangedRectangleGivesWhatTheWholeFrameGives) {
  const PicturePlace place = PlacePicture(1366, 768, ScaleMode::Fit);
  std::vector<uint32_t> frame(640 * 480);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  const int aw = 1366, ah = 768;
  std::vector<uint32_t> whole(size_t(aw) * ah), parts(size_t(aw) * ah);
  ResampleRect(frame.data(), 0, 0, 640, 480, place, whole.data(), aw, aw, ah);
  for (int y = 0; y < 480; y += 16)
    for (int x = 0; x < 640; x += 48) ResampleRect(frame.data(), x, y, 48, 16, place, parts.data(), aw, aw, ah);
  EXPECT_EQ(whole, parts);
  // One tile changed: only the screen pixels it reaches are written.
  std::vector<uint32_t> again = whole;
  frame[size_t(100) * 640 + 200] = 0xFFFFFFFFu;
  const AreaRect r = ResampleRect(frame.data(), 192, 96, 16, 16, place, again.data(), aw, aw, ah);
  EXPECT_LE(r.w, 16 * 1024 / 640 + 3);
  EXPECT_NE(again, whole);
  std::vector<uint32_t> fresh(size_t(aw) * ah);
  ResampleRect(frame.data(), 0, 0, 640, 480, place, fresh.data(), aw, aw, ah);
  EXPECT_EQ(again, fresh);
}
}  // namespace
