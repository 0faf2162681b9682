#include <gtest/gtest.h>

#include "game/core/board.h"
#include "game/graphics/panels.h"
#include "pc/clock.h"
#include "pc/graph.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "game/sound/sound_state.h"
#include "sound_fixture.h"
#include "game/text/draw_text.h"

namespace {
constexpr int X1 = 480, Y1 = 275, X2 = 629, Y2 = 319;

std::vector<uint8_t> Pixels(int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> out;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) out.push_back(ScreenPixels()[y * ScreenWidth + x]);
  return out;
}

// Copies the popup's rectangle whenever the clock jumps by a second at once:
// that is the popup's pause, with the popup on the screen.
class PauseProbe : public Host {
 public:
  void WaitForKey() override { FAIL() << "the popup reads no key"; }
  void ClockAdvanced(uint64_t now) override {
    if (now - last >= 1000000) shots.push_back(Pixels(X1, Y1, X2, Y2));
    last = now;
  }
  uint64_t last = 0;
  std::vector<std::vector<uint8_t>> shots;
};

// Something of the game's screen to be covered and given back.
void DrawBackground() {
  SetFillStyle(SolidFill, 5);
  Bar(0, 0, 639, 479);
  for (int x = 400; x < 640; x += 7) {
    SetColor(x % 16);
    Line(x, 250, x + 30, 340);
  }
}

struct PopupCase {
  int16_t from, to;
  const char* text;
  std::vector<std::string> events;
};
void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.from << " -> " << c.to; }

class SoundPopupTest : public ScratchDirTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(SoundPopupTest, ShowsTheNewSettingForASecondAndGivesTheScreenBack) {
  const PopupCase& c = GetParam();
  InitGraph();
  DrawBackground();
  DrawPanel(X1, Y1, X2, Y2);
  DrawMediumText(c.text, 510, 285);
  const std::vector<uint8_t> expectedPopup = Pixels(X1, Y1, X2, Y2);
  DrawBackground();
  const std::vector<uint8_t> before = Pixels(0, 0, 639, 479);

  PauseProbe probe;
  probe.last = EmulatedMicros();
  SetHost(&probe);
  SoundState = c.from;
  StartTrace();
  ShowSoundPopup();
  const std::vector<std::string> events = StopTrace();
  SetHost(nullptr);

  EXPECT_EQ(SoundState, c.to);
  ASSERT_EQ(probe.shots.size(), 1u) << "one pause of a second";
  EXPECT_TRUE(probe.shots[0] == expectedPopup) << "the popup reads \"" << c.text << "\"";
  EXPECT_TRUE(Pixels(0, 0, 639, 479) == before) << "the covered rectangle is put back";
  EXPECT_EQ(events, c.events);
  CloseGraph();
}

// Back in 1 the game's own mix is set before the popup; 2 has been silenced
// by the switch; without music nothing is sent.
INSTANTIATE_TEST_SUITE_P(
    EveryState, SoundPopupTest,
    ::testing::Values(PopupCase{0, 3, "sound off", {"Delay 1000"}},
                      PopupCase{1, 2, "sound off", {"MusicSetVolumes 0 0 0 0", "Delay 1000"}},
                      PopupCase{2, 1, "sound on", {"MusicSetVolumes 255 255 255 0", "Delay 1000"}},
                      PopupCase{3, 0, "sound on", {"Delay 1000"}}),
    [](const auto& info) { return "From" + std::to_string(info.param.from); });
}  // namespace
