// The clear view changes only what the player sees: the same keys give the
// same trace and the same screen dumps with it on or off, while its .png
// shots show the floor's numbers and the figure in black or white.
#include <png.h>

#include "hosts/common/clear_view.h"
#include "scenario/scenario_fixture.h"

namespace {
struct Rgb { uint8_t r, g, b; bool operator==(const Rgb&) const = default; };

std::vector<Rgb> ReadPng(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<Rgb> pixels(size_t(image.width) * image.height);
  if (image.width != 640 || image.height != 480 ||
      !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    return {};
  return pixels;
}

double Luminance(Rgb c) { return RelativeLuminance(c.r, c.g, c.b); }

// The 16 colours a raw dump keeps after its pixels, as 8-bit channels.
std::vector<Rgb> DumpColours(const std::string& dump) {
  std::vector<Rgb> colours;
  for (int c = 0; c < 16; ++c) {
    const auto v = [&](int i) { return uint8_t((uint8_t(dump[640 * 480 + 3 * c + i]) * 255 + 31) / 63); };
    colours.push_back({v(0), v(1), v(2)});
  }
  return colours;
}

// A fresh floor after each of several F3 presses: a dump and a shot of each.
constexpr int Schemes = 6;
std::string SchemeScript() {
  std::string keys = "Space\nZ e d Enter y Enter\n1 wait:2000\n";
  for (int i = 0; i < Schemes; ++i) {
    const std::string n = std::to_string(i);
    keys += "shot:s" + n + ".raw shot:s" + n + ".png F3 wait:300\n";
  }
  return keys + "Right Down wait:1500 shot:moved.raw shot:moved.png Esc y Enter 5\n";
}

class ClearView : public Scenario, public ::testing::WithParamInterface<int> {
 protected:
  // Plays the script with the view given, on a floor of the size given; the files left behind.
  std::map<std::string, std::string> PlayWith(const std::string& view) {
    SoundOff();
    Write("dorvex.dat", PlayerRecord("Zed", 1, int16_t(GetParam()), 0));
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {  // a shot is always a new file
      const std::string ext = e.path().extension().string();
      if (ext == ".raw" || ext == ".png") std::filesystem::remove(e.path());
    }
    environment = "DORVEX_VIEW=" + view;
    EXPECT_EQ(Play(SchemeScript(), "v 0", "5"), 0) << Read("err.txt");
    std::map<std::string, std::string> files;
    files["trace"] = Trace();
    for (int i = 0; i < Schemes; ++i) files["s" + std::to_string(i)] = Read("s" + std::to_string(i) + ".raw");
    files["moved"] = Read("moved.raw");
    return files;
  }
};

TEST_P(ClearView, KeepsTheTraceAndTheDumpsAndShowsEveryNumberAndTheFigureClearly) {
  const auto plain = PlayWith("plain");
  std::vector<std::vector<Rgb>> plainShots;
  for (int i = 0; i < Schemes; ++i) plainShots.push_back(ReadPng(dir_ / ("s" + std::to_string(i) + ".png")));
  const auto clear = PlayWith("clear");
  ASSERT_FALSE(plain.at("trace").empty());
  EXPECT_EQ(plain, clear) << "the trace and every raw dump are the same with the clear view on";

  const int n = GetParam(), s = 450 / n, o = (480 - n * s) / 2;
  auto inFloor = [&](int x, int y) { return x >= o && y >= o && x < o + n * s && y < o + n * s; };
  for (int i = 0; i < Schemes; ++i) {
    SCOPED_TRACE("scheme shot " + std::to_string(i));
    const std::string dump = clear.at("s" + std::to_string(i));
    const std::vector<Rgb> colours = DumpColours(dump), shot = ReadPng(dir_ / ("s" + std::to_string(i) + ".png"));
    ASSERT_EQ(shot.size(), 640u * 480u);
    ASSERT_EQ(plainShots[i].size(), shot.size());
    // A fresh floor: every tile is filled with colour 8, its number's face is 12.
    const double fill = Luminance(colours[8]);
    int faces = 0, changedOutside = 0, plainDiffers = 0;
    double worst = 21;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const size_t p = size_t(y) * 640 + x;
        const uint8_t c = uint8_t(dump[p]);
        plainDiffers += !(plainShots[i][p] == colours[c]);
        if (!inFloor(x, y)) {
          changedOutside += !(shot[p] == colours[c]);
        } else if (c == 12) {
          ++faces;
          worst = std::min(worst, ContrastRatio(Luminance(shot[p]), fill));
        } else if (c >= 1 && c <= 9 && (x >= o + s || y >= o + s)) {  // tile 1 holds the figure
          EXPECT_EQ(shot[p], colours[c]) << "a tile's own pixel at " << x << "," << y;
        }
      }
    EXPECT_EQ(plainDiffers, 0) << "without the clear view a shot is the dump through its colours";
    EXPECT_EQ(changedOutside, 0) << "the clear view changes nothing outside the floor";
    EXPECT_GT(faces, n * n * 4);
    EXPECT_GE(worst, 4.5) << "a number against its fresh tile";
  }

  // After a move the figure stands on tile N + 2: its outline is dashed white and black.
  const std::string dump = clear.at("moved");
  const std::vector<Rgb> shot = ReadPng(dir_ / "moved.png");
  ASSERT_EQ(shot.size(), 640u * 480u);
  const int x0 = o + s, y0 = o + s;
  std::set<std::tuple<int, int, int>> ring;
  for (int dx = 0; dx < s; ++dx) {
    ASSERT_EQ(uint8_t(dump[size_t(y0) * 640 + x0 + dx]), 15) << "the figure's top outline in the dump";
    const Rgb c = shot[size_t(y0) * 640 + x0 + dx];
    ring.insert({c.r, c.g, c.b});
  }
  EXPECT_EQ(ring, (std::set<std::tuple<int, int, int>>{{0, 0, 0}, {255, 255, 255}}));
}

INSTANTIATE_TEST_SUITE_P(Floors, ClearView, ::testing::Values(4, 12, 13, 15, 25),
                         [](const auto& info) { return "Floor" + std::to_string(info.param); });
}  // namespace
