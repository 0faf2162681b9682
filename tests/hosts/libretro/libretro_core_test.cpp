// The libretro core in a frontend of our own: what it shows at a script's
// shots and what it saves are what the headless host shows and saves for the
// same keys; the quit item ends the content, not the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core_play.h"
#include "hosts/common/png_write.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

void PrintTo(const ScriptRun& run, std::ostream* out) { *out << run.name; }

namespace {
// Scripts of the golden replays, without the idle animation: the core's keys
// enter at frame boundaries, a little later than the headless host's, so only
// what does not hang on the moment of a key can be the same (the idle
// animation draws from the random generator at every poll).
const ScriptRun Runs[] = {
    {"music_game", "e", "on",
     "Space B o b Enter y Enter 1 Right Right Down Down Left Up F1 shot:help.png Esc F2 Right Down "
     "shot:play.png Esc y Enter 4 3 shot:menuhelp.png Esc 5"},
    {"first_run", "v 0 e", "",
     "Space 1 A n n a Enter y Enter shot:menu.png 1 wait:500 Right Down Right shot:floor.png Down Left F3 F3 "
     "shot:scheme.png Esc y Enter Ctrl-L shot:list.png Esc 5"},
    {"fixed_floor", "h v 1 e", "off",
     "Space C a t Enter y Enter 1 Down Down Down Right Right Right Home End PgUp PgDn 5 6 4 8 2 F3 "
     "shot:floor.png Esc n Right Esc y Enter 2 D o g Enter y Enter 5"},
};

class LibretroCore : public ::testing::TestWithParam<ScriptRun> {
 protected:
  // The trace's relative path names a file in the game's directory.
  void SetUp() override {
    setenv("DORVEX_SEED", "7", 1);
    setenv("DORVEX_TRACE", "trace.txt", 1);
  }
  void TearDown() override { unsetenv("DORVEX_TRACE"); }

  // A frontend with its save directory ready, holding the run's sound setting.
  void Prepare(RetroFrontend& f, const ScriptRun& run) {
    ASSERT_TRUE(f.Opened()) << f.Error();
    f.saveDir = (scratch / "save").string();
    fs::create_directories(scratch / "save" / "dorvex");
    if (!run.soundSetting.empty())
      std::ofstream(scratch / "save" / "dorvex" / "dorvex.cfg") << "sound=\r\n" << run.soundSetting << "\r\n";
    f.options = OptionsFor(run.gameArgs);
  }

  ScratchDir scratch{"libretro"};
};

TEST_P(LibretroCore, ShowsAndSavesWhatTheHeadlessHostDoes) {
  const ScriptRun& run = GetParam();
  const fs::path headless = scratch / "headless";
  ASSERT_EQ(PlayHeadless(headless, run), 0) << ReadFile(headless / "err.txt");
  const std::vector<PlannedKey> plan = PlanKeys(run.keys, ReadFile(headless / "run.keys"));
  ASSERT_FALSE(plan.empty()) << "the recording has other keys than the script";

  RetroFrontend f(DORVEX_LIBRETRO_CORE);
  Prepare(f, run);
  ASSERT_TRUE(f.Load());
  EXPECT_EQ(f.pixelFormat, RETRO_PIXEL_FORMAT_XRGB8888);
  EXPECT_EQ(f.avInfo.timing.sample_rate, 44100);
  ASSERT_TRUE(f.keyboardGiven());
  const auto shots = PlayThroughCore(f, plan, 60 * 60 * 10);

  ASSERT_TRUE(f.shutdownAsked) << "the quit item did not end the content";
  EXPECT_EQ(f.width, 640u);
  EXPECT_EQ(f.height, 480u);
  for (const PlannedKey& k : plan)
    for (const std::string& shot : k.shots) {
      const std::vector<uint32_t> expected = ReadPngPixels(headless / shot);
      ASSERT_EQ(expected.size(), 640u * 480u) << shot;
      ASSERT_EQ(shots.count(shot), 1u) << shot;
      const std::vector<uint32_t>& got = shots.at(shot);
      size_t differing = 0;
      for (size_t i = 0; i < expected.size(); ++i) differing += got[i] != expected[i];
      EXPECT_EQ(differing, 0u) << shot << ": pixels that differ from the headless host's shot";
    }
  EXPECT_EQ(PlayerFileIn(scratch / "save" / "dorvex"), PlayerFileIn(headless));
  EXPECT_FALSE(PlayerFileIn(headless).empty());
  // The trace: the keys the program read, and its end.
  const std::string trace = ReadFile(scratch / "save" / "dorvex" / "trace.txt");
  EXPECT_EQ(ReadKeysOfTrace(scratch / "save" / "dorvex" / "trace.txt"), ReadKeysOfTrace(headless / "trace.txt"));
  EXPECT_FALSE(ReadKeysOfTrace(headless / "trace.txt").empty());
  EXPECT_TRUE(trace.ends_with(" Exit 0\n")) << "the trace is finished";
  // 735 stereo samples a frame.
  EXPECT_EQ(f.sound.size(), size_t(f.frames) * 735 * 2);
}

INSTANTIATE_TEST_SUITE_P(Scripts, LibretroCore, ::testing::ValuesIn(Runs),
                         [](const auto& info) { return info.param.name; });
}  // namespace

namespace {
// RetroPad buttons as the frontend's joypad bits.
constexpr uint16_t Pad(unsigned id) { return uint16_t(1u << id); }
struct PadPress {
  uint16_t held;
  int gapFrames;  // before the press
};

// The keys that entered a recording: the character, and the scan code of an extended key.
std::vector<std::pair<int, int>> RecordedKeys(const std::string& recording) {
  std::vector<std::pair<int, int>> keys;
  for (const ScriptItem& item : ParseKeyScript(recording).items)
    if (item.kind == ScriptItem::Key) keys.push_back({item.ch, item.ch == 0 ? item.scan : 0});
  return keys;
}

TEST(LibretroCorePad, AGamePlayedOnTheRetroPadEntersTheKeysOfTheTypedGame) {
  setenv("DORVEX_SEED", "7", 1);
  ScratchDir scratch("libretro_pad");
  const ScriptRun typed{"typed", "e v 0", "off", "Enter B o b Enter y Enter 1 Right Down PgDn Esc y Enter 5"};
  ASSERT_EQ(PlayHeadless(scratch / "headless", typed), 0);

  const uint16_t A = Pad(RETRO_DEVICE_ID_JOYPAD_A), B = Pad(RETRO_DEVICE_ID_JOYPAD_B),
                 X = Pad(RETRO_DEVICE_ID_JOYPAD_X), Start = Pad(RETRO_DEVICE_ID_JOYPAD_START),
                 Select = Pad(RETRO_DEVICE_ID_JOYPAD_SELECT), R3 = Pad(RETRO_DEVICE_ID_JOYPAD_R3),
                 Up = Pad(RETRO_DEVICE_ID_JOYPAD_UP), Down = Pad(RETRO_DEVICE_ID_JOYPAD_DOWN),
                 Left = Pad(RETRO_DEVICE_ID_JOYPAD_LEFT), Right = Pad(RETRO_DEVICE_ID_JOYPAD_RIGHT);
  const PadPress game[] = {
      {A, 60},     {R3, 180},  {Right, 20}, {A, 20},      {Down, 20}, {Down, 20}, {Down, 20},  {A, 20},
      {Up, 20},    {A, 20},    {Start, 60}, {X, 60},      {Start, 60}, {R3, 60},  {Start, 20},
      {Right, 90}, {Down, 60}, {uint16_t(Right | Down), 60}, {B, 60},   {X, 60},   {A, 90},
      {uint16_t(Select | Left), 90},
  };
  RetroFrontend f(DORVEX_LIBRETRO_CORE);
  ASSERT_TRUE(f.Opened()) << f.Error();
  f.saveDir = (scratch / "save").string();
  fs::create_directories(scratch / "save" / "dorvex");
  std::ofstream(scratch / "save" / "dorvex" / "dorvex.cfg") << "sound=\r\noff\r\n";
  f.options = OptionsFor(typed.gameArgs);
  ASSERT_TRUE(f.Load());
  for (const PadPress& p : game) {
    f.Run(p.gapFrames);
    f.joypad = p.held;
    f.Run(6);
    f.joypad = 0;
  }
  f.Run(120);
  EXPECT_TRUE(f.shutdownAsked) << "Select with Left is the quit item";
  EXPECT_EQ(RecordedKeys(ReadFile(scratch / "save" / "dorvex" / "dorvex-session.keys")),
            RecordedKeys(ReadFile(scratch / "headless" / "run.keys")));
  EXPECT_EQ(PlayerFileIn(scratch / "save" / "dorvex"), PlayerFileIn(scratch / "headless"));
}

TEST(LibretroCorePad, ThePickerShowsOverTheFrameAndNotOnTheScreen) {
  setenv("DORVEX_SEED", "7", 1);
  ScratchDir scratch("libretro_picker");
  RetroFrontend f(DORVEX_LIBRETRO_CORE);
  ASSERT_TRUE(f.Opened()) << f.Error();
  f.saveDir = scratch.string();
  ASSERT_TRUE(f.Load());
  f.Run(30);
  f.joypad = Pad(RETRO_DEVICE_ID_JOYPAD_A);  // the title ends; the sound question waits, a still screen
  f.Run(6);
  f.joypad = 0;
  f.Run(120);
  const std::vector<uint32_t> before = f.frame;
  f.joypad = Pad(RETRO_DEVICE_ID_JOYPAD_R3);
  f.Run(1);
  f.joypad = 0;
  f.Run(1);
  size_t changedAbove = 0, changedBelow = 0;
  for (size_t i = 0; i < before.size(); ++i) (i < 640 * 280 ? changedAbove : changedBelow) += f.frame[i] != before[i];
  EXPECT_EQ(changedAbove, 0u) << "the screen shows on above the picker";
  EXPECT_GT(changedBelow, 50000u);
  if (const char* dump = std::getenv("DORVEX_PICKER_SHOT")) {  // for a look at it
    std::vector<uint8_t> rgb;
    for (uint32_t p : f.frame) rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    WritePng(dump, 640, 480, rgb.data());
  }
  f.joypad = Pad(RETRO_DEVICE_ID_JOYPAD_R3);
  f.Run(1);
  f.joypad = 0;
  f.Run(1);
  EXPECT_EQ(f.frame, before) << "closed, the frame is the screen again";
}
}  // namespace

namespace {
// A frontend with a save directory of its own holding "sound off".
void PrepareSaves(RetroFrontend& f, const fs::path& dir) {
  f.saveDir = dir.string();
  fs::create_directories(dir / "dorvex");
  std::ofstream(dir / "dorvex" / "dorvex.cfg") << "sound=\r\noff\r\n";
  f.options = OptionsFor("v 0 e");
}

const ScriptRun Short{"short", "v 0 e", "off",
                      "Space B o b Enter y Enter 1 Right Down shot:floor.png Esc y Enter shot:menu.png 5"};

TEST(LibretroCoreLoads, GamesAfterAGameInOneLoadARestartAndALoadAnewPlayAgain) {
  setenv("DORVEX_SEED", "7", 1);
  ScratchDir scratch("libretro_loads");
  ASSERT_EQ(PlayHeadless(scratch / "headless", Short), 0);
  const std::vector<PlannedKey> plan = PlanKeys(Short.keys, ReadFile(scratch / "headless" / "run.keys"));
  ASSERT_FALSE(plan.empty());
  const std::vector<uint32_t> floor = ReadPngPixels(scratch / "headless" / "floor.png");
  ASSERT_EQ(floor.size(), 640u * 480u);

  const auto playOnce = [&](RetroFrontend& f, int run) {
    ASSERT_TRUE(f.Opened()) << f.Error();
    const fs::path saves = scratch / ("save" + std::to_string(run));
    PrepareSaves(f, saves);
    f.frames = 0;
    ASSERT_TRUE(f.Load()) << "load " << run;
    const auto shots = PlayThroughCore(f, plan, 60 * 60);
    EXPECT_TRUE(f.shutdownAsked) << "load " << run;
    ASSERT_EQ(shots.count("floor.png"), 1u);
    EXPECT_EQ(shots.at("floor.png"), floor) << "load " << run;
    EXPECT_EQ(PlayerFileIn(saves / "dorvex"), PlayerFileIn(scratch / "headless")) << "load " << run;
  };
  {
    RetroFrontend f(DORVEX_LIBRETRO_CORE);
    playOnce(f, 0);
    f.Unload();
    playOnce(f, 1);  // a second game in the same load of the core

    // A restart mid-game starts the program afresh: the title as a fresh
    // load shows it, and a recording of its own.
    f.Unload();
    PrepareSaves(f, scratch / "save2");
    f.frames = 0;
    ASSERT_TRUE(f.Load());
    f.Run(90);
    const std::vector<uint32_t> title = f.frame;
    Shots shots;
    PlayKeys(f, plan, 0, KeyIndex(plan, "floor.png"), shots);
    ASSERT_NE(f.frame, title);
    f.Reset();
    f.frames = 0;
    f.Run(90);
    EXPECT_EQ(f.frame, title) << "the title after the restart";
    EXPECT_EQ(ParseKeyScript(ReadFile(scratch / "save2" / "dorvex" / "dorvex-session.keys")).items.size(), 0u)
        << "the restarted game's recording holds no key yet";
    EXPECT_FALSE(f.shutdownAsked);
  }
  RetroFrontend again(DORVEX_LIBRETRO_CORE);  // the core loaded anew plays again
  playOnce(again, 3);
}

// The clear view option: the frame as the headless host's shot with
// DORVEX_VIEW=clear, and switched off in the middle of a game, the plain one
// at the next frame.
TEST(LibretroCoreOptions, TheClearViewShowsAtOnceWhenTheOptionChanges) {
  setenv("DORVEX_SEED", "7", 1);
  ScratchDir scratch("libretro_view");
  ASSERT_EQ(PlayHeadless(scratch / "plain", Short), 0);
  ASSERT_EQ(PlayHeadless(scratch / "clear", Short, "DORVEX_VIEW=clear"), 0);
  const std::vector<uint32_t> plain = ReadPngPixels(scratch / "plain" / "floor.png");
  const std::vector<uint32_t> clear = ReadPngPixels(scratch / "clear" / "floor.png");
  ASSERT_EQ(plain.size(), 640u * 480u);
  ASSERT_NE(plain, clear) << "the clear view shows the floor otherwise";
  const std::vector<PlannedKey> plan = PlanKeys(Short.keys, ReadFile(scratch / "plain" / "run.keys"));
  ASSERT_FALSE(plan.empty());

  RetroFrontend f(DORVEX_LIBRETRO_CORE);
  ASSERT_TRUE(f.Opened()) << f.Error();
  PrepareSaves(f, scratch / "save");
  f.options["dorvex_view"] = "on";
  ASSERT_TRUE(f.Load());
  Shots shots;
  PlayKeys(f, plan, 0, KeyIndex(plan, "floor.png"), shots);
  EXPECT_EQ(f.frame, clear);
  f.options["dorvex_view"] = "off";
  f.optionsChanged = true;
  f.Run();
  EXPECT_EQ(f.frame, plain);
  // Only the frame changed: the rest of the game is the plain run's.
  PlayKeys(f, plan, KeyIndex(plan, "floor.png"), plan.size(), shots);
  f.Run(120);
  EXPECT_TRUE(f.shutdownAsked);
  EXPECT_EQ(PlayerFileIn(scratch / "save" / "dorvex"), PlayerFileIn(scratch / "plain"));
}
}  // namespace
