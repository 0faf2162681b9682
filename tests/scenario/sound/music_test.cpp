// What the music player is told over a session: the mix of every screen, the
// sound switch from every state, and the stop at the end.
#include <gtest/gtest.h>

#include "autopilot.h"
#include "game/core/state.h"

namespace {
const std::string On = "sound=\r\non\r\n", Off = "sound=\r\noff\r\n";
const std::string NewPlayer = "Space A n n Enter y x";

using TraceEvents = std::vector<std::string>;
const std::string Init = "MusicInit", Started = "MusicStart 7 14000 0 4 dorvex.mod",
                  Start = "MusicSetVolumes 255 0 0 0", Menu = "MusicSetVolumes 255 0 255 0",
                  Game = "MusicSetVolumes 255 255 255 0", Full = "MusicSetVolumes 255 255 255 255",
                  Silent = "MusicSetVolumes 0 0 0 0", Closed = "CloseGraph", Stop = "MusicStop",
                  Exit0 = "Exit 0", MenuSound = "ReadKey 52", F2 = "ReadKey 60", Popup = "Delay 1000";

// Name dialog, menu, a game through its first level (every answer, the level
// end) into the second, back to the menu and out.
TEST(MusicMix, EveryScreenSetsItsMixWhileTheMusicPlays) {
  const std::map<std::string, std::string> files = {{"dorvex.cfg", On}};
  std::vector<PlanStep> plan = Keys(NewPlayer + " 1");
  plan.push_back(Play([] { return BoardSize > 4; }));
  for (const PlanStep& s : Keys("Esc y x 5")) plan.push_back(s);
  const std::string keys = PlanKeys(MakeScratchDir("mix_plan", files), plan);

  const RunResult r = RunDorvex(MakeScratchDir("mix", files), keys);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  TraceEvents expected = {Closed,                 // the title animation is over
                      Init, Started, Start,   // the music starts
                      Start,                  // name dialog
                      Menu, Game};            // menu, the first level's board
  for (int answer = 1; answer <= 15; ++answer) {
    expected.push_back("Sound 900");  // the end of the answer tune
    expected.push_back(Full);         // "ok!"
    expected.push_back(Game);         // the reaction is over
  }
  // "Gehaald!", the second level's board, the menu after the summary, quit.
  for (const std::string& e : {Full, Game, Menu, Closed, Stop, Exit0}) expected.push_back(e);
  EXPECT_EQ(Events(r.trace, {"Music", "Sound 900", "CloseGraph", "Exit"}), expected);
}

struct ToggleCase {
  const char* name;
  std::string file, setup;  // setup: menu keys before "4 4 1 F2 F2"
  TraceEvents expected;
};
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class SoundSwitch : public ::testing::TestWithParam<ToggleCase> {};

// "4" twice in the menu, then F2 twice in a game, from each of the four states;
// the game is left with Esc and the program with "5".
TEST_P(SoundSwitch, FromEveryStateInTheMenuAndInAGame) {
  const ToggleCase& c = GetParam();
  const fs::path dir = MakeScratchDir(std::string("switch_") + c.name, {{"dorvex.cfg", c.file}});
  const RunResult r = RunDorvex(dir, NewPlayer + " " + c.setup + " 4 4 1 F2 F2 Esc y x 5");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Events(r.trace, {"Music", MenuSound, F2, Popup, Closed, "Exit"}), c.expected);
  // Each popup stands for 1000 ms right after its F2.
  for (int at = Find(r.trace, F2); at >= 0; at = Find(r.trace, F2, size_t(at) + 1)) {
    const int popup = Find(r.trace, Popup, size_t(at));
    ASSERT_GE(popup, 0);
    EXPECT_LE(popup - at, 2) << "only the mix comes between the key and the popup";
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, SoundSwitch,
    ::testing::Values(
        // 1 -> 2 -> 1 in the menu and in the game; music stopped at the end.
        ToggleCase{"Music", On, "",
                   {Closed, Init, Started, Start, Start, Menu, MenuSound, Silent, MenuSound, Menu,
                    Game, F2, Silent, Popup, F2, Game, Popup, Menu, Closed, Stop, Exit0}},
        // Silenced in the menu: the game starts in 2, its mix comes with F2 only;
        // after the game the menu stays silent; the music is still stopped.
        ToggleCase{"Silenced", On, "4",
                   {Closed, Init, Started, Start, Start, Menu, MenuSound, Silent, MenuSound, Menu,
                    MenuSound, Silent, F2, Game, Popup, F2, Silent, Popup, Closed, Stop, Exit0}},
        // 0 <-> 3: the music player is never called, not even at the end.
        ToggleCase{"NoMusic", Off, "",
                   {Closed, MenuSound, MenuSound, F2, Popup, F2, Popup, Closed, Exit0}},
        ToggleCase{"NoSoundAtAll", Off, "4",
                   {Closed, MenuSound, MenuSound, MenuSound, F2, Popup, F2, Popup, Closed, Exit0}}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
