// The palette through the DAC ports, the retrace wait and the two fades.
#include <gtest/gtest.h>

#include <vector>

#include "game/graphics/palette.h"
#include "pc/clock.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace {

// Notes the DAC at the end of every 10 ms pause: one entry per fade frame.
class FrameRecorder : public Host {
 public:
  explicit FrameRecorder(int reg) : reg_(reg) {
    // The starting time is taken before the host is installed, so the first gap is measured from
    // here and not from zero.
    last_ = EmulatedMicros();
    SetHost(this);
  }
  ~FrameRecorder() override { SetHost(nullptr); }
  void ClockAdvanced(uint64_t now) override {
    // The gap runs from the previous clock move, whatever its size, so short moves in a row do not
    // add up to a frame.
    if (now - last_ >= 10000) frames.push_back(DacRegister(reg_));
    last_ = now;
  }
  void WaitForKey() override { ADD_FAILURE() << "nothing here reads a key"; }
  std::vector<DacColour> frames;

 private:
  int reg_;
  uint64_t last_;
};

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
Rgb Shown(int colour) {
  DacColour c = ShownColour(colour);
  return {c.r, c.g, c.b};
}

// Sixteen different colours in the registers that colours 0..15 show.
void SetTestColours() {
  // Every value stays within 0..63 and blue is at least 1, so no colour is black before a fade.
  // Colour 15 gets (60, 18, 31).
  for (int c = 0; c < 16; ++c) SetDacRegister(DacMap[c], uint8_t(c * 4), uint8_t(63 - c * 3), uint8_t(c * 2 + 1));
}

TEST(Palette, RegistersAreWrittenAndReadThroughThePorts) {
  SetDacRegister(20, 1, 2, 3);
  SetDacRegister(21, 63, 62, 61);
  DacColour c = DacRegister(20);
  EXPECT_EQ((Rgb{c.r, c.g, c.b}), (Rgb{1, 2, 3}));
  uint8_t r, g, b;
  GetDacRegister(21, r, g, b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{63, 62, 61}));
  // Register 20 is read after 21, against the order of writing, so a read that merely went on from
  // the last index would fail.
  GetDacRegister(20, r, g, b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{1, 2, 3}));
}

TEST(Palette, ColoursSixAndEightToFifteenLiveInTheirOwnRegisters) {
  const uint8_t expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(DacMap[c], expected[c]) << "colour " << c;
  SetTestColours();
  std::vector<Rgb> before;
  for (int c = 0; c < 16; ++c) before.push_back(Shown(c));
  // From SetTestColours: 6 * 4 = 24, 63 - 6 * 3 = 45 and 6 * 2 + 1 = 13.
  EXPECT_EQ(Shown(6), (Rgb{24, 45, 13}));
  EXPECT_EQ(Shown(8), (Rgb{32, 39, 17}));
  // Registers 6 and 8 are not shown by any colour of this mode.
  SetDacRegister(6, 9, 9, 9);
  SetDacRegister(8, 9, 9, 9);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(Shown(c), before[c]) << "colour " << c;
}

TEST(Palette, FadeOutThenFadeInRestoresTheColours) {
  SetTestColours();
  std::vector<Rgb> before;
  for (int c = 0; c < 16; ++c) before.push_back(Shown(c));
  FrameRecorder rec(DacMap[15]);
  FadeOut(31);
  // 31 steps show levels 31 down to 0, which makes 32 frames; the first still has the full colour.
  ASSERT_EQ(rec.frames.size(), 32u);
  EXPECT_EQ((Rgb{rec.frames.front().r, rec.frames.front().g, rec.frames.front().b}), before[15]);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(Shown(c), (Rgb{0, 0, 0})) << "colour " << c;
  for (int c = 0; c < 16; ++c) EXPECT_EQ((Rgb{SavedPalette[c][0], SavedPalette[c][1], SavedPalette[c][2]}), before[c]);
  FadeIn(31);
  EXPECT_EQ(rec.frames.size(), 64u);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(Shown(c), before[c]) << "colour " << c;
}

TEST(Palette, FadeFramesScaleWithIntegerDivision) {
  SetDacRegister(DacMap[5], 63, 31, 1);
  FadeOut(31);
  // Made after the fade-out, so frames[0] is the first frame of the fade-in.
  FrameRecorder rec(DacMap[5]);
  FadeIn(31);
  ASSERT_EQ(rec.frames.size(), 32u);
  for (int n = 0; n <= 31; ++n) {
    EXPECT_EQ(rec.frames[n].r, 63 * n / 31) << "frame " << n;
    EXPECT_EQ(rec.frames[n].g, 31 * n / 31) << "frame " << n;
    // 1 * n / 31 rounds down to 0 until n reaches 31. Red gives 63 / 31 = 2 at frame 1 and 1890 /
    // 31 = 60 at frame 30.
    EXPECT_EQ(rec.frames[n].b, n == 31 ? 1 : 0) << "frame " << n;
  }
  EXPECT_EQ(rec.frames[1].r, 2);
  EXPECT_EQ(rec.frames[30].r, 60);
}

TEST(Palette, ASecondFadeOutSavesBlack) {
  SetTestColours();
  FadeOut(31);
  // This call finds registers that are already black and saves them over the test colours, so
  // FadeIn has only black to scale.
  FadeOut(31);
  FadeIn(31);
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(Shown(c), (Rgb{0, 0, 0})) << "colour " << c;
    EXPECT_EQ((Rgb{SavedPalette[c][0], SavedPalette[c][1], SavedPalette[c][2]}), (Rgb{0, 0, 0}));
  }
}

TEST(Palette, NegativeStepsSaveButChangeNothing) {
  SetDacRegister(DacMap[3], 0, 0, 0);
  FadeOut(31);  // saves black for colour 3
  SetTestColours();
  std::vector<Rgb> before;
  for (int c = 0; c < 16; ++c) before.push_back(Shown(c));
  const uint64_t start = EmulatedMicros();
  // Black was saved for colour 3 earlier, so finding (12, 54, 7) in SavedPalette shows that this
  // call did save.
  FadeOut(-1);
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(Shown(c), before[c]) << "colour " << c;
    EXPECT_EQ((Rgb{SavedPalette[c][0], SavedPalette[c][1], SavedPalette[c][2]}), before[c]);
  }
  SetDacRegister(DacMap[3], 7, 7, 7);
  FadeIn(-5);
  // A negative count leaves (7, 7, 7) standing instead of bringing back the saved (12, 54, 7).
  EXPECT_EQ(Shown(3), (Rgb{7, 7, 7}));
  EXPECT_LT(EmulatedMicros() - start, 10000u) << "no frame was shown";
}

TEST(Palette, RetraceWaitReturnsAtTheStartOfTheNextRetrace) {
  for (uint64_t offset : {uint64_t(100), RetraceLengthMicros + 50, RetracePeriodMicros - 30}) {
    // Place the clock at the given point of a frame, then wait.
    uint64_t now = EmulatedMicros();
    // Adds the rest of the current period and then the offset, so the clock lands that many
    // microseconds into a period wherever it stood. The frame number is taken after this move.
    AdvanceClock(RetracePeriodMicros - now % RetracePeriodMicros + offset);
    uint64_t frame = EmulatedMicros() / RetracePeriodMicros;
    WaitVerticalRetrace();
    uint64_t after = EmulatedMicros();
    EXPECT_EQ(after / RetracePeriodMicros, frame + 1) << "offset " << offset;
    EXPECT_LT(after % RetracePeriodMicros, 10u) << "offset " << offset;
  }
}

}  // namespace
