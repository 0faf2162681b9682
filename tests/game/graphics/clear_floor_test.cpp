// The clear view over a floor the game drew: in every colour scheme the game
// can set, every number and the figure stand out against their tile, while
// nothing else on the screen is shown otherwise.
#include <set>

#include "game/core/floor_fixture.h"
#include "game/graphics/idle.h"
#include "hosts/common/clear_view.h"
#include "hosts/common/screen_shot.h"
#include "pc/vga.h"

namespace {
void SetColour(int c, int r, int g, int b) {
  PortOut(0x3C8, ScreenDacMap[c]);
  PortOut(0x3C9, uint8_t(r));
  PortOut(0x3C9, uint8_t(g));
  PortOut(0x3C9, uint8_t(b));
}

// Every scheme F3 can set: the seven stored ones and every ramp (a, b, c)
// with a + b + c >= 6, given as the colours 0..15.
std::vector<std::array<std::array<int, 3>, 16>> EverySchemeReachable() {
  std::vector<std::array<std::array<int, 3>, 16>> schemes;
  std::array<std::array<int, 3>, 16> s{};
  for (int k = 0; k < 7; ++k) {
    for (int c = 0; c < 16; ++c) s[c] = {SchemeTable[k][c][0], SchemeTable[k][c][1], SchemeTable[k][c][2]};
    schemes.push_back(s);
  }
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b)
      for (int c = 0; c < 8; ++c) {
        if (a + b + c < 6) continue;
        for (int i = 0; i < 16; ++i) s[i] = {SchemeTable[0][i][0], SchemeTable[0][i][1], SchemeTable[0][i][2]};
        for (int i = 1; i <= 9; ++i) s[i] = {a * i, b * i, c * i};
        schemes.push_back(s);
      }
  return schemes;
}

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
  bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};
Rgb Of(uint32_t p) { return {int(p & 255), int(p >> 8 & 255), int(p >> 16 & 255)}; }
Rgb Plain(int colour) {
  const DacColour c = ShownColour(colour);
  return {(c.r * 255 + 31) / 63, (c.g * 255 + 31) / 63, (c.b * 255 + 31) / 63};
}
double Lum(Rgb c) { return RelativeLuminance(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)); }
constexpr Rgb Black{0, 0, 0}, White{255, 255, 255};

class ClearFloor : public FloorTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    FloorTest::SetUp();
    SetClearView(true);
  }
  void TearDown() override {
    SetClearView(false);
    FloorTest::TearDown();
  }
  // Tiles of every layer count, a hole, the figure on tile 2 and tile 3 being thinned.
  void DrawMixedFloor(int n) {
    NewFloor(n);
    for (int k = 1; k <= n * n; ++k) SetLayers(k, 1 + k % 7);
    SetLayers(n + 1, 0);
    PlaceFigure(2);
  }
  int Left(int tile) const { return ((tile - 1) % BoardSize) * TileSize + BoardOffset; }
  int Top(int tile) const { return ((tile - 1) / BoardSize) * TileSize + BoardOffset; }
  // f(x, y) for every pixel of the tile
  template <class F>
  void ForTile(int tile, F f) const {
    for (int y = Top(tile); y < Top(tile) + TileSize; ++y)
      for (int x = Left(tile); x < Left(tile) + TileSize; ++x) f(x, y);
  }
};

TEST_P(ClearFloor, EveryNumberAndTheFigureStandOutInEverySchemeTheGameCanSet) {
  const int n = GetParam();
  DrawMixedFloor(n);
  // The digits of tiles 2 and 3 as drawn plainly: where the figure's number
  // and the dark number of a tile being thinned will be.
  DrawTile(1, 0);
  std::vector<std::pair<int, int>> figureDigits, flashDigits;
  ForTile(2, [&](int x, int y) {
    if (GetPixel(x, y) == 12) figureDigits.push_back({x, y});
  });
  ForTile(3, [&](int x, int y) {
    if (GetPixel(x, y) == 12) flashDigits.push_back({x, y});
  });
  DrawFigure();
  FlashTile(2 % n, 2 / n);
  ASSERT_FALSE(flashDigits.empty());
  // Every other tile's number face, with the colour its tile is filled with.
  struct Face { int x, y, fill; };
  std::vector<Face> faces;
  for (int k = 4; k <= n * n; ++k)
    if (TileLayers[k] > 0) ForTile(k, [&](int x, int y) {
      if (GetPixel(x, y) == 12) faces.push_back({x, y, TileLayers[k] + 1});
    });
  ASSERT_GT(faces.size(), size_t(n * n));

  double worstNumber = 21, worstFlash = 21, worstFigure = 21;
  for (const auto& scheme : EverySchemeReachable()) {
    for (int c = 0; c < 16; ++c) SetColour(c, scheme[c][0], scheme[c][1], scheme[c][2]);
    const std::vector<uint32_t> frame = ComposeScreen();
    auto shown = [&](int x, int y) { return Lum(Of(frame[size_t(y) * 640 + x])); };
    for (const Face& f : faces) worstNumber = std::min(worstNumber, ContrastRatio(shown(f.x, f.y), Lum(Plain(f.fill))));
    for (auto [x, y] : flashDigits)
      worstFlash = std::min(worstFlash, ContrastRatio(shown(x, y), Lum(Plain(TileLayers[3] + 1))));
    for (auto [x, y] : figureDigits)
      worstFigure = std::min(worstFigure, ContrastRatio(shown(x, y), Lum(Plain(TileLayers[2] + 1))));
    // The figure's outline alternates white and black: one of the two stands
    // out against its tile and against the tiles beside it.
    std::set<Rgb> outline;
    for (int x = Left(2); x < Left(2) + TileSize; ++x) outline.insert(Of(frame[size_t(Top(2)) * 640 + x]));
    EXPECT_EQ(outline, (std::set<Rgb>{Black, White}));
  }
  EXPECT_GE(worstNumber, 4.5);
  EXPECT_GE(worstFlash, 4.5) << "the number of a tile being thinned";
  EXPECT_GE(worstFigure, 4.5) << "the figure's number";
}

TEST_P(ClearFloor, ShowsEverythingButTheNumbersAndTheFigureAsDrawn) {
  const int n = GetParam();
  DrawMixedFloor(n);
  // A panel over part of the floor: the tiles it touches are no floor tiles now.
  DrawPanel(BoardOffset + TileSize / 2, BoardOffset + 2 * TileSize + 3, BoardOffset + 3 * TileSize,
            BoardOffset + 4 * TileSize - 1);
  const std::vector<uint32_t> frame = ComposeScreen();
  int restyled = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const int c = GetPixel(x, y);
      const bool underPanel = y >= BoardOffset + 2 * TileSize && y < BoardOffset + 4 * TileSize &&
                              x < BoardOffset + 4 * TileSize;
      const bool figureTile = x >= Left(2) && x < Left(2) + TileSize && y >= Top(2) && y < Top(2) + TileSize;
      const bool number = c == 11 || c == 12;
      const bool inFloor = x >= BoardOffset && y >= BoardOffset && x < BoardOffset + n * TileSize &&
                           y < BoardOffset + n * TileSize;
      const bool holeTile = x >= Left(n + 1) && x < Left(n + 1) + TileSize && y >= Top(n + 1) &&
                            y < Top(n + 1) + TileSize;
      const bool same = Of(frame[size_t(y) * 640 + x]) == Plain(c);
      if (inFloor && number && !underPanel && !holeTile) {
        restyled += !same;
      } else if (!figureTile) {
        ASSERT_TRUE(same) << "pixel " << x << "," << y << " colour " << c;
      }
    }
  EXPECT_GT(restyled, 0);

  SetClearView(false);
  const std::vector<uint32_t> plain = ComposeScreen();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(Of(plain[size_t(y) * 640 + x]), Plain(GetPixel(x, y)));
}

INSTANTIATE_TEST_SUITE_P(Floors, ClearFloor, ::testing::Values(4, 12, 13, 15, 25),
                         [](const auto& info) { return "Floor" + std::to_string(info.param); });
}  // namespace
