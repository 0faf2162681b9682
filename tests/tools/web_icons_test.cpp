// The icons the build makes for the web page: their sizes, the picture drawn
// in whole pixels where a whole scale fits, an averaged picture that keeps the
// colours where none does, and the maskable ones inside the launcher's circle.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/image_block.h"
#include "tools/data/palettes.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // RGB bytes
  const uint8_t* At(int x, int y) const { return &px[(size_t(y) * w + x) * 3]; }
};

Rgb ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgb out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.px.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.px.data(), 0, nullptr)) return {};
  out.w = image.width, out.h = image.height;
  return out;
}

const fs::path Build = fs::path(DORVEX_BINARY).parent_path();

// Picture 9 of dorvex.tek, the one the icon shows, as colour numbers.
std::vector<uint8_t> Mascot() {
  std::ifstream in(std::string(DORVEX_DATA_DIR) + "/dorvex.tek", std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const size_t block = ImageBlockSize(120, 120);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (bytes.size() >= 9 * block) DecodeImageBlock(bytes.data() + 8 * block, block, w, h, px);
  return px;
}

std::array<uint8_t, 3> SchemeColour(int n) {
  palettes::Rgb6 c = palettes::Scheme(0)[n];
  return {palettes::To8(c.r), palettes::To8(c.g), palettes::To8(c.b)};
}

bool IsCream(const uint8_t* p) {
  auto c = SchemeColour(15);
  return p[0] == c[0] && p[1] == c[1] && p[2] == c[2];
}

double Linear(uint8_t v) {
  double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Crisp {
  fs::path file;
  int size, scale, offset;
};

// Where a whole scale fits, every icon pixel is exactly the picture pixel it covers.
TEST(WebIcons, WholeScalesShowEveryPictureCellAsASquareOfItsColour) {
  const std::vector<uint8_t> mascot = Mascot();
  ASSERT_EQ(mascot.size(), 120u * 120u);
  const Crisp cases[] = {
      {Build / "tools/icons/256x256/apps/dorvex.png", 256, 2, 8},
      {Build / "web-icons/icon-512.png", 512, 4, 16},
      {Build / "web-icons/icon-512-maskable.png", 512, 2, 136},
  };
  for (const Crisp& c : cases) {
    SCOPED_TRACE(c.file.string());
    Rgb icon = ReadPng(c.file);
    ASSERT_EQ(icon.w, c.size);
    ASSERT_EQ(icon.h, c.size);
    int wrong = 0;
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x) {
        int px = (x - c.offset), py = (y - c.offset);
        bool inside = px >= 0 && py >= 0 && px < 120 * c.scale && py < 120 * c.scale;
        auto want = SchemeColour(inside ? mascot[(py / c.scale) * 120 + px / c.scale] : 15);
        const uint8_t* got = icon.At(x, y);
        wrong += got[0] != want[0] || got[1] != want[1] || got[2] != want[2];
      }
    EXPECT_EQ(wrong, 0);
  }
}

// Below a whole scale the picture is averaged: it still fills the room it is
// given, and its overall colour (in linear light) is the picture's.
TEST(WebIcons, AveragedIconsFillTheirRoomAndKeepThePicturesColour) {
  const std::vector<uint8_t> mascot = Mascot();
  ASSERT_EQ(mascot.size(), 120u * 120u);
  double want[3] = {0, 0, 0};
  for (uint8_t n : mascot)
    for (int k = 0; k < 3; ++k) want[k] += Linear(SchemeColour(n)[k]) / mascot.size();
  struct Case {
    const char* file;
    int size, side;
  } cases[] = {{"icon-32.png", 32, 30}, {"icon-180.png", 180, 168}, {"icon-192.png", 192, 180},
               {"icon-192-maskable.png", 192, 108}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Rgb icon = ReadPng(Build / "web-icons" / c.file);
    ASSERT_EQ(icon.w, c.size);
    ASSERT_EQ(icon.h, c.size);
    const int at = (c.size - c.side) / 2;
    double got[3] = {0, 0, 0};
    for (int y = at; y < at + c.side; ++y)
      for (int x = at; x < at + c.side; ++x)
        for (int k = 0; k < 3; ++k) got[k] += Linear(icon.At(x, y)[k]) / (c.side * c.side);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 0.01) << "channel " << k;
    // Nothing drawn outside the room; the picture's own edges reach it.
    int outside = 0, edge = 0;
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x) {
        bool in = x >= at && y >= at && x < at + c.side && y < at + c.side;
        bool rim = in && (x == at || y == at || x == at + c.side - 1 || y == at + c.side - 1);
        outside += !in && !IsCream(icon.At(x, y));
        edge += rim && !IsCream(icon.At(x, y));
      }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(edge, c.side);
  }
}

// A launcher may cut a maskable icon down to the circle of 80 % of its side:
// all of the picture lies inside it.
TEST(WebIcons, MaskableIconsKeepThePictureInsideTheSafeCircle) {
  for (const char* file : {"icon-192-maskable.png", "icon-512-maskable.png"}) {
    SCOPED_TRACE(file);
    Rgb icon = ReadPng(Build / "web-icons" / file);
    ASSERT_GT(icon.w, 0);
    const double centre = icon.w / 2.0, radius = 0.4 * icon.w;
    int cut = 0, left = icon.w, right = -1;
    for (int y = 0; y < icon.h; ++y)
      for (int x = 0; x < icon.w; ++x) {
        if (IsCream(icon.At(x, y))) continue;
        cut += std::hypot(x + 0.5 - centre, y + 0.5 - centre) > radius;
        left = std::min(left, x), right = std::max(right, x);
      }
    EXPECT_EQ(cut, 0);
    EXPECT_GE(right - left + 1, icon.w * 45 / 100) << "the picture is not shrunk more than needed";
  }
}

TEST(WebIcons, MakeIconRefusesBadArguments) {
  const std::string tool = (Build / "tools/make_icon").string();
  const std::string out = (fs::temp_directory_path() / "dorvex_icon_arg.png").string();
  const std::string tek = std::string(DORVEX_DATA_DIR) + "/dorvex.tek";
  for (const std::string& args : {tek + " " + out + " 8", tek + " " + out + " big",
                                  tek + " " + out + " 64 round", tek + " " + out + " 64 maskable extra"}) {
    SCOPED_TRACE(args);
    int status = std::system((tool + " " + args + " 2>/dev/null").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  }
  int status = std::system((tool + " /nonexistent.tek " + out + " 64 2>/dev/null").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
