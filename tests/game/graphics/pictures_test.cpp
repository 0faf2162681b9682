// The picture bank and the title animation, run on the emulated PC with the
// picture files the build makes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/graphics/palette.h"
#include "game/graphics/pictures.h"
#include "pc/clock.h"
#include "pc/graph.h"
#include "pc/host.h"
#include "pc/image_block.h"
#include "pc/key_buffer.h"
#include "pc/keyboard.h"
#include "pc/random.h"
#include "pc/screen.h"
#include "pc/vga.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs each test in a directory of its own holding copies of the picture files.
class PictureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"dorvex.tek", "dorvex.log"})
      fs::copy_file(fs::path(DORVEX_DATA_DIR) / name, dir_ / name);
    dir_.Enter();
  }
  ScratchDir dir_{"pictures"};
};


TEST_F(PictureFiles, LoadPicturesFillsElevenSlotsFromTheFile) {
  // Bytes after the eleventh record are not read.
  std::vector<uint8_t> file = ReadBytes("dorvex.tek");
  ASSERT_EQ(file.size(), 79266u);
  std::ofstream("dorvex.tek", std::ios::app | std::ios::binary) << "trailing bytes";
  LoadPictures();
  for (int i = 1; i <= 11; ++i) {
    ASSERT_EQ(PictureBank[i].size(), 7206u) << "slot " << i;
    EXPECT_TRUE(std::equal(PictureBank[i].begin(), PictureBank[i].end(), file.begin() + (i - 1) * 7206))
        << "slot " << i;
  }
}

TEST_F(PictureFiles, AShortOrMissingPictureFileEndsWithTheIoErrorReport) {
  std::vector<uint8_t> file = ReadBytes("dorvex.tek");
  std::ofstream("dorvex.tek", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size() - 1));
  EXPECT_EXIT(REPORTED(LoadPictures()), ::testing::ExitedWithCode(100), "Runtime error 100 at LoadPictures");
  fs::remove("dorvex.tek");
  EXPECT_EXIT(REPORTED(LoadPictures()), ::testing::ExitedWithCode(2), "Runtime error 2 at LoadPictures");
  std::vector<uint8_t> log = ReadBytes("dorvex.log");
  std::ofstream("dorvex.log", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(log.data()), 20 * 5206 + 100);
  EXPECT_EXIT(REPORTED(PlayIntro()), ::testing::ExitedWithCode(100), "Runtime error 100 at PlayIntro");
}

struct Put {
  int x, y, picture;  // picture 1..21 of dorvex.log, 0 for anything else
  bool operator==(const Put&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Put& p) {
  return os << "picture " << p.picture << " at (" << p.x << ", " << p.y << ")";
}

// Watches PlayIntro: every 100 x 100 block put on the screen and which title
// picture it is; the screen as the first animation frame leaves it; the title
// colours over time. Types one key once a given number of animation frames
// has been put (0: before the animation starts).
class IntroWatcher : public Host {
 public:
  explicit IntroWatcher(int keyAfterFrames) : keyAfter_(keyAfterFrames) {
    std::vector<uint8_t> log = ReadBytes(DORVEX_DATA_DIR "/dorvex.log");
    for (int i = 0; i < 21; ++i) {
      int w, h;
      EXPECT_TRUE(DecodeImageBlock(log.data() + i * 5206, 5206, w, h, pictures[i + 1]));
    }
    if (keyAfter_ == 0) PushKeystroke('k', 37);
    SetHost(this);
  }
  ~IntroWatcher() override { SetHost(nullptr); }

  // PutImage moves the clock once it has drawn, before the retrace wait and
  // the key test that follow a frame.
  void ClockAdvanced(uint64_t now) override {
    ScreenRect r = TakeDirtyRect();
    if (!r.Empty() && r.x2 - r.x1 == 99 && r.y2 - r.y1 == 99) {
      puts.push_back({r.x1, r.y1, Identify(r.x1, r.y1)});
      int frames = int(puts.size()) - TilingPuts;
      if (frames == 1) {
        firstFrameScreen.assign(ScreenPixels(), ScreenPixels() + ScreenWidth * ScreenHeight);
        for (int c = 0; c < 16; ++c) firstFrameColours.push_back(ShownColour(c));
      }
      if (keyAfter_ > 0 && frames == keyAfter_) PushKeystroke('k', 37);
    }
    DacColour white = DacRegister(DacMap[15]);
    if (whiteLevels.empty() || white.r != whiteLevels.back().second)
      whiteLevels.push_back({now, white.r});
  }
  void WaitForKey() override { ADD_FAILURE() << "the title animation reads no key"; }

  // The middle copy, 22 edge pieces and the 20 cells of the lattice.
  static constexpr int TilingPuts = 1 + 22 + 20;
  std::vector<Put> AnimationPuts() const { return {puts.begin() + TilingPuts, puts.end()}; }

  std::vector<uint8_t> pictures[22];
  std::vector<Put> puts;
  std::vector<std::pair<uint64_t, int>> whiteLevels;  // time, red of colour 15 from then on
  std::vector<uint8_t> firstFrameScreen;
  std::vector<DacColour> firstFrameColours;

 private:
  int Identify(int x, int y) const {
    const uint8_t* screen = ScreenPixels();
    for (int p = 1; p <= 21; ++p) {
      bool same = true;
      for (int row = 0; row < 100 && same; ++row)
        same = std::equal(pictures[p].begin() + row * 100, pictures[p].begin() + row * 100 + 100,
                          screen + (y + row) * ScreenWidth + x);
      if (same) return p;
    }
    return 0;
  }
  int keyAfter_;
};

// Runs of pictures on one cell, as (cell, first picture, last picture).
struct CellRun {
  int x, y, from, to;
};
std::vector<Put> Expand(const std::vector<CellRun>& runs) {
  std::vector<Put> out;
  for (const CellRun& r : runs)
    for (int p = r.from;; p += r.to > r.from ? 1 : -1) {
      out.push_back({r.x, r.y, p});
      if (p == r.to) break;
    }
  return out;
}

class Intro : public PictureFiles {
 protected:
  void SetUp() override {
    PictureFiles::SetUp();
    ClearKeyboard();
  }
};

TEST_F(Intro, TilesTheScreenWithPictureTwentyOneAndFadesInToTheTitleColours) {
  IntroWatcher watch(1);
  PlayIntro();
  ASSERT_FALSE(watch.firstFrameScreen.empty());
  const std::vector<uint8_t>& tile = watch.pictures[21];
  int wrong = 0;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      bool firstCell = x >= 270 && x < 370 && y >= 340 && y < 440;
      uint8_t want = firstCell ? watch.pictures[1][(y - 340) * 100 + x - 270]
                               : tile[((y - 40 + 100) % 100) * 100 + (x - 70 + 100) % 100];
      if (watch.firstFrameScreen[y * ScreenWidth + x] != want && wrong++ < 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
    }
  EXPECT_EQ(wrong, 0);
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(watch.firstFrameColours[c].r, IntroPalette[c][0]) << "colour " << c;
    EXPECT_EQ(watch.firstFrameColours[c].g, IntroPalette[c][1]) << "colour " << c;
    EXPECT_EQ(watch.firstFrameColours[c].b, IntroPalette[c][2]) << "colour " << c;
  }
  // The tiling order: the middle copy, the grabbed edge pieces, then the lattice.
  ASSERT_GE(watch.puts.size(), 41u);
  EXPECT_EQ(watch.puts[0], (Put{200, 200, 21}));
  EXPECT_EQ(watch.puts[1].x, 0);
  EXPECT_EQ(watch.puts[1].y, 0);
  EXPECT_EQ(watch.puts[22], (Put{540, 340, 0}));
  EXPECT_EQ(watch.puts[23], (Put{70, 40, 21}));
  EXPECT_EQ(watch.puts[42], (Put{470, 340, 21}));
}

TEST_F(Intro, FadesInOverSixtyFourRetracesAndOutOverThirtyTwo) {
  IntroWatcher watch(3);
  PlayIntro();
  // Colour 15 is (63, 63, 63): the fade-in shows every level 0..63, one a frame.
  std::vector<std::pair<uint64_t, int>> levels = watch.whiteLevels;
  size_t start = 0;
  while (start + 1 < levels.size() && !(levels[start].second == 0 && levels[start + 1].second == 1)) ++start;
  ASSERT_LT(start + 64, levels.size());
  for (int k = 1; k <= 63; ++k) {
    EXPECT_EQ(levels[start + k].second, k);
    if (k == 1) continue;  // level 0 was already there from the black palette
    uint64_t gap = levels[start + k].first - levels[start + k - 1].first;
    EXPECT_NEAR(double(gap), double(RetracePeriodMicros), 50.0) << "level " << k;
  }
  // The fade-out: 63*k/31 for k = 30 down to 0 (k = 31 repeats the full colour).
  std::vector<int> out;
  for (size_t i = start + 64; i < levels.size(); ++i) out.push_back(levels[i].second);
  std::vector<int> expected;
  for (int k = 30; k >= 0; --k) expected.push_back(63 * k / 31);
  EXPECT_EQ(out, expected);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(ShownColour(c).r + ShownColour(c).g + ShownColour(c).b, 0);
  EXPECT_FALSE(GraphicsOpen());
}

struct KeyCase {
  const char* name;
  int keyAfterFrames;  // 0: the key waits before the animation starts
  std::vector<CellRun> before, after;  // the runs before and after the first move
};

void PrintTo(const KeyCase& k, std::ostream* os) { *os << k.name; }

class IntroKeys : public Intro, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(IntroKeys, TheAnimationFinishesItsCycleAndLeavesTheKeyUnread) {
  const KeyCase& k = GetParam();
  RandSeed = 4242;
  uint32_t seed = RandSeed;
  int cellX = 70 + 100 * Random(5);  // the x draw comes first
  int cellY = 40 + 100 * Random(3);
  RandSeed = seed;
  IntroWatcher watch(k.keyAfterFrames);
  PlayIntro();
  std::vector<CellRun> runs = k.before;
  for (CellRun r : k.after) runs.push_back({cellX, cellY, r.from, r.to});
  EXPECT_EQ(watch.AnimationPuts(), Expand(runs));
  EXPECT_EQ(KeysWaiting(), 1);
  EXPECT_EQ(ReadKey(), 'k');
  EXPECT_FALSE(GraphicsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntroKeys,
    ::testing::Values(
        // Noticed after the first frame; the first cell plays on up to 20.
        KeyCase{"KeyDuringTheFadeIn", 0, {{270, 340, 1, 20}}, {}},
        KeyCase{"KeyOnTheWayUp", 5, {{270, 340, 1, 20}}, {}},
        // Noticed once 21 is reached and the sequence has turned: the cycle is
        // finished on the same cell, since only the waiting loop moves it.
        KeyCase{"KeyAtTheTurn", 20, {{270, 340, 1, 21}, {270, 340, 20, 1}, {270, 340, 2, 20}}, {}},
        // The cell moves when 20 follows 21; a key on the way down runs to 1 and back up.
        KeyCase{"KeyOnTheWayDown", 30, {{270, 340, 1, 21}}, {{0, 0, 20, 1}, {0, 0, 2, 20}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
