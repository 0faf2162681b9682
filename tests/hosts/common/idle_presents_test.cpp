// When a frame of a few idle pixels may wait, in the window and the page alike.
#include <gtest/gtest.h>

#include "hosts/common/idle_presents.h"
#include "hosts/common/real_time_pacer.h"

namespace {
constexpr uint64_t F = IdlePresents::FrameMicros;
constexpr uint64_t T = 7000000;  // the host's clock need not start at 0

TEST(IdlePresents, AFewTilesWaitForTheThirdFrameAFewPixelsForTheSixthAndNothingElseWaits) {
  IdlePresents p;
  EXPECT_FALSE(p.HoldBack(T, true, true)) << "nothing shown yet: the first frame at once";
  p.Presented(T);
  struct Case {
    uint64_t at;
    bool fewTiles, fewPixels, held;
  } cases[] = {
      {T + F, true, false, true},           // a few tiles: the next display frame
      {T + 2 * F, true, false, true},       // the one after
      {T + 3 * F - F / 2 - 1, true, false, true},
      {T + 3 * F - F / 2, true, false, false},  // the third: shown (a wake a little early too)
      {T + 3 * F, true, false, false},
      {T + 3 * F, true, true, true},        // a few pixels put alone wait longer
      {T + 6 * F - F / 2 - 1, true, true, true},
      {T + 6 * F - F / 2, true, true, false},   // the sixth: shown
      {T + 6 * F - F / 2 - 1, false, true, true},
      {T + F, false, false, false},         // more than a few tiles, or a colour: at once
      {T + 1, false, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(p.HoldBack(c.at, c.fewTiles, c.fewPixels), c.held)
        << "at +" << c.at - T << ", few tiles " << c.fewTiles << ", few pixels " << c.fewPixels;
}

TEST(IdlePresents, AfterAKeyEveryChangeIsShownAtOnceForAQuarterSecond) {
  IdlePresents p;
  p.Presented(T);
  p.KeyRead(T + 1000);
  EXPECT_FALSE(p.HoldBack(T + F, true, true));
  p.Presented(T + F);
  EXPECT_FALSE(p.HoldBack(T + 2 * F, true, true));
  EXPECT_FALSE(p.HoldBack(T + 1000 + IdlePresents::AfterKeyMicros - 1, true, true));
  p.Presented(T + 1000 + IdlePresents::AfterKeyMicros - 1);
  EXPECT_TRUE(p.HoldBack(T + 1000 + IdlePresents::AfterKeyMicros + F, true, true)) << "the key is old now";
}
}  // namespace

// The hosts' rule, with the real pacer: a display with a few idle tiles
// pending at every frame, woken once a frame in step with real time.
struct FakeDisplay {
  bool pending = false, few = true, pixels = false;
  int presents = 0;
  bool Pending() const { return pending; }
  bool OnlyFewTilesPending(int most) const { return few && most == IdlePresents::FewTiles; }
  bool OnlyFewPixelsPending(int most) const { return pixels && most == IdlePresents::FewPixels; }
  void Present() {
    pending = false;
    ++presents;
  }
};

TEST(IdlePresents, TheHostsShowIdlePixelsEverySixthFrameAFewTilesEveryThirdAndAnythingElseAtTheNext) {
  RealTimePacer pacer;
  pacer.Start(T);
  IdlePresents idle;
  FakeDisplay d;
  uint64_t frame = 1;
  auto runFrames = [&](int n) {
    const int before = d.presents;
    for (int i = 0; i < n; ++i, ++frame) {
      const uint64_t real = frame * F + F / 4;
      d.pending = true;
      PresentIfDue(d, pacer, idle, real, T + real);
    }
    return d.presents - before;
  };
  EXPECT_EQ(runFrames(30), 1 + 29 / 3) << "the first at once, then every third";
  d.few = false;
  EXPECT_EQ(runFrames(5), 5) << "a larger change at every frame";
  d.few = true;
  idle.KeyRead(T + frame * F);
  EXPECT_EQ(runFrames(int(IdlePresents::AfterKeyMicros / F)), int(IdlePresents::AfterKeyMicros / F))
      << "every frame just after a key";
  EXPECT_LE(runFrames(30), 11);
  d.pixels = true;
  runFrames(6);
  EXPECT_EQ(runFrames(30), 30 / 6) << "pixels put alone: every sixth frame";
  d.pending = false;
  const int before = d.presents;
  PresentIfDue(d, pacer, idle, (frame + 5) * F, T + (frame + 5) * F);
  EXPECT_EQ(d.presents, before) << "nothing pending, nothing shown";
}
