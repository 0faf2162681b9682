// The DAC through its ports, the retrace, the keyboard buffer and the clock's costs.
#include <gtest/gtest.h>

#include "pc/clock.h"
#include "pc/costs.h"
#include "pc/graph.h"
#include "pc/key_buffer.h"
#include "pc/keyboard.h"
#include "pc/vga.h"

namespace {
// Port 0x3C8 sets the register to write and 0x3C9 takes red, green and blue in turn, so the fourth
// value already goes to register 6. Only the low six bits are kept: 0xFF becomes 63, 0x40 becomes
// 0 and 0x21 stays 33.
TEST(Dac, WritesAutoIncrementAfterThreeValuesMaskedToSixBits) {
  PortOut(0x3C8, 5);
  for (uint8_t v : {0xFF, 0x40, 0x21, 1, 2, 3}) PortOut(0x3C9, v);
  EXPECT_EQ(DacRegister(5).r, 63);
  EXPECT_EQ(DacRegister(5).g, 0);
  EXPECT_EQ(DacRegister(5).b, 33);
  EXPECT_EQ(DacRegister(6).r, 1);
  EXPECT_EQ(DacRegister(6).b, 3);
  // Reading has an index port of its own and advances the same way, so six reads cover registers 5
  // and 6.
  PortOut(0x3C7, 5);
  uint8_t read[6];
  for (uint8_t& v : read) v = PortIn(0x3C9);
  const uint8_t expected[6] = {63, 0, 33, 1, 2, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(read[i], expected[i]) << i;
}

// A colour reaches the screen in two steps: ScreenDacMap picks a register, and the register holds
// the shade. Colour 6 goes through register 20, and colours 8 to 15 through 56 to 63.
TEST(Dac, ColoursShowTheirMappedRegistersWithTheModeColours) {
  InitGraph();
  const uint8_t map[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(ScreenDacMap[c], map[c]);
  struct Case { int colour; uint8_t r, g, b; } standard[] = {
      {0, 0, 0, 0}, {1, 0, 0, 42}, {4, 42, 0, 0}, {6, 42, 21, 0}, {7, 42, 42, 42},
      {8, 21, 21, 21}, {9, 21, 21, 63}, {14, 63, 63, 21}, {15, 63, 63, 63}};
  for (const Case& c : standard) {
    DacColour shown = ShownColour(c.colour);
    EXPECT_EQ(shown.r, c.r) << c.colour;
    EXPECT_EQ(shown.g, c.g) << c.colour;
    EXPECT_EQ(shown.b, c.b) << c.colour;
  }
  PortOut(0x3C8, 6);  // register 6 is not shown by any colour in this mode
  for (int i = 0; i < 3; ++i) PortOut(0x3C9, 9);
  EXPECT_EQ(ShownColour(6).r, 42);
  // Register 20 is the one colour 6 maps to, so the same three writes now change what it shows
  // from 42 to 9.
  PortOut(0x3C8, 20);
  for (int i = 0; i < 3; ++i) PortOut(0x3C9, 9);
  EXPECT_EQ(ShownColour(6).r, 9);
}

TEST(Retrace, AWaitForItsStartEndsAtTheNextFrameWithoutSpinning) {
  // Wait until bit 3 is clear, then until it is set: the start of the next retrace.
  for (int round = 0; round < 3; ++round) {
    int reads = 0;
    while (PortIn(0x3DA) & 8) ++reads;
    while (!(PortIn(0x3DA) & 8)) ++reads;
    // Frames start at multiples of the period, so the remainder is how late the loop noticed the
    // retrace; it may be two port reads at most.
    const uint64_t phase = EmulatedMicros() % RetracePeriodMicros;
    EXPECT_LE(phase, 2 * cost::PortAccess);
    EXPECT_LT(reads, 8) << "the wait must jump to the next change, not spin";
  }
}

TEST(Keyboard, ExtendedKeysComeInTwoReadsAndTheBufferHoldsFifteen) {
  ClearKeyboard();
  EXPECT_TRUE(PushKeystroke(0, 72));
  EXPECT_TRUE(PushKeystroke('a', 30));
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed()) << "the scan code is still waiting";
  EXPECT_EQ(ReadKey(), 72);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyPressed());
  // A key with a character takes one read, and the digits in order prove that the dropped key
  // displaced none of the fifteen.
  for (int i = 0; i < KeyBufferSize; ++i) EXPECT_TRUE(PushKeystroke('0' + i % 10, 0));
  EXPECT_FALSE(PushKeystroke('x', 0)) << "the sixteenth key is dropped";
  EXPECT_EQ(KeysWaiting(), 15);
  for (int i = 0; i < KeyBufferSize; ++i) EXPECT_EQ(ReadKey(), '0' + i % 10);
}

TEST(Clock, KeyPollsAndTileDrawingCostWhatThePeriodMachineTook) {
  ClearKeyboard();
  uint64_t start = EmulatedMicros();
  int polls = 0;
  // Only KeyPressed moves the emulated clock here, so the loop would never end if a poll cost
  // nothing. The bounds below amount to 10 to 100 microseconds a poll.
  while (EmulatedMicros() - start < 1'000'000) {
    KeyPressed();
    ++polls;
  }
  EXPECT_GE(polls, 10'000);
  EXPECT_LE(polls, 100'000);

  // One tile of a 4 x 4 floor: Bar 112 x 112, 500 speckles, outlines, a number.
  InitGraph();
  // Timing starts after InitGraph, so setting the mode is not counted as drawing.
  start = EmulatedMicros();
  SetFillStyle(SolidFill, 8);
  Bar(16, 16, 127, 127);
  for (int i = 0; i < 500; ++i) PutPixel(16 + i % 112, 16 + i / 5, 7);
  SetColor(7);
  Rectangle(16, 16, 127, 127);
  Rectangle(17, 17, 126, 126);
  SetColor(9);
  Line(16, 16, 127, 16);
  Line(16, 16, 16, 127);
  Line(17, 17, 126, 17);
  Line(17, 17, 17, 126);
  for (int i = 0; i < 150; ++i) PutPixel(66 + i % 8, 60 + i / 8, 12);  // a digit, twice
  const uint64_t took = EmulatedMicros() - start;
  EXPECT_GE(took, 2'000u);
  EXPECT_LE(took, 20'000u);

  start = EmulatedMicros();
  Delay(250);
  EXPECT_EQ(EmulatedMicros() - start, 250'000u);
}
}  // namespace
