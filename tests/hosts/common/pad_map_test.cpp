// The gamepad as keystrokes: every button as the key it stands for, the
// directions as the eight moves, settling and repeat in host time.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/common/pad_map.h"

namespace {
using Keys = std::vector<BiosKey>;
const BiosKey Enter{13, 28}, Esc{27, 1}, Up{0, 72}, Down{0, 80}, Left{0, 75}, Right{0, 77};
const BiosKey Home{0, 71}, PgUp{0, 73}, End{0, 79}, PgDn{0, 81};
constexpr uint16_t U = PadBit(PadUp), D = PadBit(PadDown), L = PadBit(PadLeft), R = PadBit(PadRight);
constexpr uint16_t Sel = PadBit(PadSelect);

TEST(PadMap, EachButtonIsTheKeystrokeOfItsKey) {
  struct Case {
    PadButton button;
    Keys keys;
  } cases[] = {
      {PadA, {Enter}},     {PadB, {Esc}},         {PadX, {{'y', 0}}},    {PadY, {{'n', 0}}},
      {PadStart, {{'1', 0}}}, {PadL1, {{0, 59}}}, {PadR1, {{0, 60}}},    {PadL3, {{0, 61}}},
      {PadSelect, {}},     {PadR3, {}},           {PadUp, {}},           {PadButtonCount, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ButtonKeystrokes(c.button), c.keys) << int(c.button);
}

TEST(PadMap, DirectionsGiveTheEightMovesAndOppositesCancel) {
  struct Case {
    uint16_t held;
    Keys keys;
  } cases[] = {
      {U, {Up}},          {D, {Down}},         {L, {Left}},         {R, {Right}},
      {U | L, {Home}},    {U | R, {PgUp}},     {D | L, {End}},      {D | R, {PgDn}},
      {U | D, {}},        {L | R, {}},         {U | D | R, {Right}}, {0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveKeystrokes(c.held), c.keys) << c.held;
}

TEST(PadMap, TheStickCountsPastAThirdOfItsWay) {
  EXPECT_EQ(StickDirections(0, 0), 0);
  EXPECT_EQ(StickDirections(10000, -10000), 0);
  EXPECT_EQ(StickDirections(20000, 0), R);
  EXPECT_EQ(StickDirections(-32768, 0), L);
  EXPECT_EQ(StickDirections(0, 32767), D);
  EXPECT_EQ(StickDirections(-25000, -25000), U | L);  // towards a corner: a diagonal
}

// Plays (held, ms) steps and collects every keystroke.
struct Step {
  uint16_t held;
  uint32_t ms;
};
Keys Play(PadKeys& pad, std::initializer_list<Step> steps) {
  Keys all;
  for (const Step& s : steps) {
    const Keys k = pad.Update(s.held, s.ms);
    all.insert(all.end(), k.begin(), k.end());
  }
  return all;
}

TEST(PadMap, ADiagonalPressedUnevenlyIsOneMove) {
  PadKeys pad;
  EXPECT_EQ(Play(pad, {{U, 0}, {U | R, 20}, {U | R, 45}, {U, 60}, {0, 70}}), Keys{PgUp});
}

TEST(PadMap, AMoveComesWhenSettledOrLetGoAndNotTwice) {
  PadKeys pad;
  EXPECT_EQ(Play(pad, {{L, 0}, {L, 39}}), Keys{});
  EXPECT_EQ(Play(pad, {{L, 40}, {L, 100}, {0, 200}}), Keys{Left});
  EXPECT_EQ(Play(pad, {{D, 300}, {0, 310}}), Keys{Down});  // a tap shorter than the settling
}

TEST(PadMap, AHeldDirectionRepeatsUntilItChanges) {
  PadKeys pad;
  Keys keys = Play(pad, {{R, 0}, {R, 40}, {R, 539}});
  EXPECT_EQ(keys, Keys{Right});
  keys = Play(pad, {{R, 540}, {R, 600}, {R, 665}, {R, 790}});
  EXPECT_EQ(keys, (Keys{Right, Right, Right}));
  // Adding a direction settles into a diagonal; letting go of one stops the repeat.
  keys = Play(pad, {{R | D, 800}, {R | D, 840}, {R, 900}, {R, 2000}, {0, 2100}});
  EXPECT_EQ(keys, Keys{PgDn});
}

TEST(PadMap, SelectWithADirectionTypesTheOtherMenuDigits) {
  PadKeys pad;
  const Keys keys = Play(pad, {{Sel, 0}, {Sel | U, 10}, {Sel, 20}, {Sel | R, 30}, {Sel, 40},
                               {Sel | D, 50}, {Sel, 60}, {Sel | L, 70}, {Sel | L, 2000}});
  EXPECT_EQ(keys, (Keys{{'2', 0}, {'3', 0}, {'4', 0}, {'5', 0}}));
  // The direction still held when Select is let go does not move the figure.
  EXPECT_EQ(Play(pad, {{L, 2010}, {L, 3000}, {0, 3010}}), Keys{});
}

TEST(PadMap, ButtonsTypeOncePerPressInButtonOrder) {
  PadKeys pad;
  const uint16_t ab = PadBit(PadA) | PadBit(PadB);
  EXPECT_EQ(Play(pad, {{ab, 0}, {ab, 1000}, {0, 1010}, {PadBit(PadX), 1020}}), (Keys{Enter, Esc, {'y', 0}}));
}

}  // namespace
