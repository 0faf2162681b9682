// States of the core: a state is the session's recording so far, and loading
// one plays that recording again in a fresh start of the program, to its
// moment. What comes after the moment must be what came after it the first
// time: the frame, the sound, the register and the rest of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core_play.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {
constexpr size_t FrameSamples = 735 * 2;  // stereo
constexpr int AfterFrames = 30;           // frames compared after the moment

// A game with the music on, the register written when Bob is added and again
// when his game ends; the state is taken on the floor.
const ScriptRun Game{"game", "v 0 e", "on",
                     "Space B o b Enter y Enter 1 Right Down shot:floor.png Esc y Enter shot:menu.png 5"};

// The file in dir whose name ends with `suffix` (any case of the name before it).
std::string FileEndingIn(const fs::path& dir, const std::string& suffix) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return ReadFile(entry.path());
  }
  return {};
}

std::string RecordingOf(const std::string& state) { return state.substr(state.find('\n') + 1); }
std::string WithHeader(uint64_t frame, const std::string& recording) {
  return "DORVEX state 1 frame " + std::to_string(frame) + " bytes " + std::to_string(recording.size()) + "\n" +
         recording;
}

class LibretroCoreState : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("DORVEX_SEED", "7", 1);
    ASSERT_EQ(PlayHeadless(scratch / "headless", Game), 0);
    plan = PlanKeys(Game.keys, ReadFile(scratch / "headless" / "run.keys"));
    ASSERT_FALSE(plan.empty());
    atFloor = KeyIndex(plan, "floor.png");
    atMenu = KeyIndex(plan, "menu.png");
    ASSERT_LT(atMenu, plan.size());
  }

  // A frontend whose save directory holds the music setting and, if given, a register.
  fs::path Prepare(RetroFrontend& f, const std::string& name, const std::string& players = "") {
    const fs::path dir = scratch / name / "dorvex";
    fs::create_directories(dir);
    std::ofstream(dir / "dorvex.cfg") << "sound=\r\non\r\n";
    if (!players.empty()) std::ofstream(dir / "DORVEX.dat", std::ios::binary) << players;
    f.saveDir = (scratch / name).string();
    f.options = OptionsFor(Game.gameArgs);
    return dir;
  }

  // The frames after the moment: the first one and the sound of all of them.
  void RunAfter(RetroFrontend& f, std::vector<uint32_t>& first, std::vector<int16_t>& sound) {
    const size_t from = f.sound.size();
    f.Run();
    first = f.frame;
    f.Run(AfterFrames - 1);
    sound.assign(f.sound.begin() + long(from), f.sound.end());
  }

  ScratchDir scratch{"libretro_state"};
  std::vector<PlannedKey> plan;
  size_t atFloor = 0, atMenu = 0;
};

TEST_F(LibretroCoreState, ALoadedStateGoesOnFromItsMomentAsTheGameDidThen) {
  RetroFrontend f(DORVEX_LIBRETRO_CORE);
  ASSERT_TRUE(f.Opened()) << f.Error();
  const fs::path saves = Prepare(f, "save");
  ASSERT_TRUE(f.Load());
  Shots shots;
  PlayKeys(f, plan, 0, atFloor, shots);
  const uint64_t moment = f.frames;
  const std::string state = f.Serialize();
  ASSERT_FALSE(state.empty());
  const std::string playersThen = PlayerFileIn(saves);
  std::vector<uint32_t> next;
  std::vector<int16_t> sound;
  RunAfter(f, next, sound);
  ASSERT_TRUE(std::any_of(sound.begin(), sound.end(), [](int16_t s) { return s != 0; }))
      << "the music plays after the moment, so that its sound is compared";

  PlayKeys(f, plan, atFloor, atMenu, shots);  // the game given up: the register changes
  const std::string playersLater = PlayerFileIn(saves);
  ASSERT_NE(playersLater, playersThen);

  ASSERT_TRUE(f.Unserialize(state));
  f.frames = moment;
  std::vector<uint32_t> nextAgain;
  std::vector<int16_t> soundAgain;
  RunAfter(f, nextAgain, soundAgain);
  EXPECT_EQ(nextAgain, next) << "the frame after the moment";
  EXPECT_EQ(soundAgain, sound) << "the sound after the moment";
  EXPECT_EQ(soundAgain.size(), size_t(AfterFrames) * FrameSamples);
  EXPECT_EQ(PlayerFileIn(saves), playersThen) << "the register as it was at the moment";
  EXPECT_EQ(FileEndingIn(saves, ".before-state"), playersLater) << "the register the state replaced is kept";
  // The loaded session records the game from its start again, so that a
  // state taken in it holds the same recording.
  const std::string stateAgain = f.Serialize();
  EXPECT_EQ(RecordingOf(stateAgain), RecordingOf(state));
  EXPECT_NE(stateAgain, state) << "taken later";

  Shots after;
  PlayKeys(f, plan, atFloor, plan.size(), after);
  f.Run(120);
  EXPECT_TRUE(f.shutdownAsked);
  ASSERT_EQ(after.count("menu.png"), 1u);
  EXPECT_EQ(after.at("menu.png"), ReadPngPixels(scratch / "headless" / "menu.png"));
  EXPECT_EQ(PlayerFileIn(saves), PlayerFileIn(scratch / "headless"));
}

TEST_F(LibretroCoreState, AStateLoadsIntoAFreshlyLoadedCoreAndABadOneIsRefused) {
  std::string state, playersThen;
  std::vector<uint32_t> next;
  std::vector<int16_t> sound;
  {
    RetroFrontend f(DORVEX_LIBRETRO_CORE);
    ASSERT_TRUE(f.Opened()) << f.Error();
    const fs::path saves = Prepare(f, "first");
    ASSERT_TRUE(f.Load());
    Shots shots;
    PlayKeys(f, plan, 0, atFloor, shots);
    state = f.Serialize();
    playersThen = PlayerFileIn(saves);
    RunAfter(f, next, sound);
  }
  const std::string otherPlayers = PlayerFileIn(scratch / "headless");
  RetroFrontend g(DORVEX_LIBRETRO_CORE);
  ASSERT_TRUE(g.Opened()) << g.Error();
  const fs::path saves = Prepare(g, "second", otherPlayers);
  std::ofstream(saves / "dorvex-session.keys") << RecordingOf(state);  // an earlier session's
  ASSERT_TRUE(g.Load());
  // A state before the first frame is this session's, at its start.
  const std::string atStart = g.Serialize();
  const KeyScript started = ParseKeyScript(RecordingOf(atStart));
  EXPECT_TRUE(started.error.empty()) << started.error;
  EXPECT_TRUE(std::none_of(started.items.begin(), started.items.end(),
                           [](const ScriptItem& i) { return i.kind == ScriptItem::Key; }));
  ASSERT_EQ(started.header.files.count("dorvex.dat"), 1u);
  EXPECT_EQ(started.header.files.at("dorvex.dat"), otherPlayers);
  g.Run(10);
  // A buffer of the size first told, once the state has grown past it (as
  // RetroArch's rewind keeps): no state, and nothing older left in it.
  std::string small(atStart.size(), 'x');
  g.Key(RETROK_SPACE, ' ');
  g.Run(30);
  EXPECT_FALSE(g.SerializeInto(small));
  EXPECT_EQ(small, std::string(atStart.size(), '\0'));
  const std::string recording = RecordingOf(state);
  const std::string cutShort = recording.substr(0, recording.rfind('\n', recording.size() - 2) + 1);
  const std::string refused[] = {
      WithHeader(5, "not a recording\n"),
      std::string(100, '\0'),
      state.substr(0, state.find('\n') + 1) + cutShort,  // its last line lost
      WithHeader(5, recording + "\n@99999999 end:quit\n"),  // a game that has ended
      small,
  };
  for (const std::string& bad : refused) EXPECT_FALSE(g.Unserialize(bad)) << bad;
  g.Run();
  EXPECT_FALSE(g.shutdownAsked) << "a refused state leaves the game running";
  EXPECT_EQ(PlayerFileIn(saves), otherPlayers) << "a refused state changes no file";

  ASSERT_TRUE(g.Unserialize(state));
  std::vector<uint32_t> nextAgain;
  std::vector<int16_t> soundAgain;
  RunAfter(g, nextAgain, soundAgain);
  EXPECT_EQ(nextAgain, next);
  EXPECT_EQ(soundAgain, sound);
  EXPECT_EQ(PlayerFileIn(saves), playersThen);
  EXPECT_EQ(FileEndingIn(saves, ".before-state"), otherPlayers);
  ASSERT_TRUE(g.Unserialize(atStart));
  EXPECT_EQ(PlayerFileIn(saves), otherPlayers) << "the register as this session found it";
}
}  // namespace
