// Key polls: what KeyCode reads for each kind of key, F3 and the idle step on
// every PollKey, the drain and wait loops, and the "Quit?" question.
#include "game/core/key_input.h"
#include "floor_fixture.h"
#include "game/graphics/palette.h"
#include "pc/vga.h"

namespace {
using KeyInput = FloorTest;

// Compares by component, for use inside EXPECT_TRUE and EXPECT_FALSE.
bool SameColour(DacColour a, DacColour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST_F(KeyInput, ExtendedKeysReadAsTheirScanCodeAndCharactersAsThemselves) {
  struct KeyCase {
    uint8_t ch, scan, code;
  };
  // Some keys share a code: character 0 with scan code 72 and the letter H both read as 72, and F3
  // and the equals sign both as 61. Code that looks at KeyCode alone can't tell them apart.
  const KeyCase cases[] = {
      {0, 72, 72},  {'H', 35, 72}, {0, 59, 59},  {';', 39, 59}, {0, 61, 61}, {'=', 13, 61},
      {0, 77, 77},  {'a', 30, 97}, {27, 1, 27},  {'5', 6, 53},  {255, 0, 255},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(int(c.code));
    ClearKeyboard();
    PushKeystroke(c.ch, c.scan);
    ReadKeyCode();
    EXPECT_EQ(KeyCode, c.code);
    // Cleared again so that PollKey meets exactly one key, whatever ReadKeyCode left behind.
    ClearKeyboard();
    PushKeystroke(c.ch, c.scan);
    PollKey();
    EXPECT_EQ(KeyCode, c.code);
    EXPECT_EQ(KeysWaiting(), 0);
  }
}

TEST_F(KeyInput, NoKeyWaitingGives255AtOnce) {
  ReadKeyCode();
  EXPECT_EQ(KeyCode, 255);
  PollKey();
  EXPECT_EQ(KeyCode, 255);
}

TEST_F(KeyInput, F3AndTheEqualsSignChangeTheColourSchemeInEveryPoll) {
  for (uint8_t ch : {uint8_t(0), uint8_t('=')}) {
    // The scheme must change with the idle step off as well as on.
    for (int idle : {0, 1}) {
      SCOPED_TRACE(std::to_string(ch) + " idle " + std::to_string(idle));
      IdleEnabled = uint8_t(idle);
      // The marker can't come back by chance: a ramp step of {1, 1, 1} adds up to 3, below the
      // least sum of 6, and no stored scheme starts with it.
      SetDacRegister(DacMap[1], 1, 1, 1);  // no scheme has this colour
      PushKeystroke(ch, 61);
      PollKey();
      EXPECT_EQ(KeyCode, 61);
      EXPECT_FALSE(SameColour(ShownColour(1), {1, 1, 1}));
      EXPECT_TRUE(SameColour(ShownColour(15), {63, 56, 42}));
    }
  }
}

TEST_F(KeyInput, TheIdleStepDrawsFromTheGeneratorOnlyWhenEnabled) {
  IdleEnabled = 0;
  RandSeed = 77;
  for (int i = 0; i < 50; ++i) PollKey();
  // An unchanged seed shows that no random number was drawn in 50 polls, which keeps seeded tests
  // repeatable.
  EXPECT_EQ(RandSeed, 77u) << "with the e option nothing draws";
  IdleEnabled = 1;
  PollKey();
  EXPECT_NE(RandSeed, 77u) << "every poll runs an idle step";
}

TEST_F(KeyInput, DrainKeysThrowsAwayEveryWaitingKeyAndStillHonoursF3) {
  SetDacRegister(DacMap[1], 1, 1, 1);
  // F3 stands between other keys, so the drain has to act on it and still go on to remove the x.
  for (auto [ch, scan] : {std::pair{'6', 7}, {0, 77}, {0, 61}, {'x', 45}}) PushKeystroke(uint8_t(ch), uint8_t(scan));
  DrainKeys();
  EXPECT_EQ(KeyCode, 255);
  EXPECT_EQ(KeysWaiting(), 0);
  EXPECT_FALSE(SameColour(ShownColour(1), {1, 1, 1}));
}

TEST_F(KeyInput, WaitKeyTakesOneKeyThenDrainsTheRest) {
  ScriptHost host("[ a b c ] d");
  WaitKey();
  // The drain's last poll finds nothing and leaves 255, so after WaitKey the code of the key that
  // ended the wait is gone.
  EXPECT_EQ(KeyCode, 255);
  EXPECT_EQ(KeysWaiting(), 0);
  EXPECT_FALSE(host.keys.UsedUp()) << "d is typed only after the wait";
  WaitKey();
  EXPECT_TRUE(host.keys.UsedUp());
}

TEST_F(KeyInput, QuitIsAskedUntilOneOfFourLettersAndOnlyYesSetsTheRequest) {
  BoardSize = 4;
  DrawPlayScreen();
  QuestionText = "12+3";
  const std::pair<const char*, int> cases[] = {
      {"Esc x Enter n", 0}, {"N", 0}, {"Esc y", 3}, {"1 Y", 3}};
  for (auto [keys, request] : cases) {
    SCOPED_TRACE(keys);
    // Reset for each case, or the 3 from "Esc y" would let "1 Y" pass without setting anything.
    QuitRequest = 0;
    ShowQuestion();
    // The panel as the question leaves it, to be compared pixel by pixel with the panel after the
    // answer.
    const auto question = Pixels(480, 195, 629, 239);
    {
      ScriptHost host(keys);
      ConfirmQuit();
      // The first three keys of "Esc x Enter n" must not end the question; a return on one of them
      // would leave keys in the script.
      EXPECT_TRUE(host.keys.UsedUp());
    }
    EXPECT_EQ(QuitRequest, request);
    const auto after = Pixels(480, 195, 629, 239);
    if (request == 0)
      EXPECT_TRUE(after == question) << "no: the question is shown again";
    else
      EXPECT_FALSE(after == question) << "yes: Quit? stays";
  }
}
}  // namespace
