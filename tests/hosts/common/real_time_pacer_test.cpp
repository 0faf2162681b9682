// The pacer that keeps the emulation just behind real time.
#include <gtest/gtest.h>

#include "hosts/common/real_time_pacer.h"

namespace {
constexpr uint64_t F = RealTimePacer::FrameMicros;
constexpr uint64_t Start = 5000000;  // the host's clock need not start at 0

TEST(Pacer, SlicesEndEveryTwoEmulatedMilliseconds) {
  RealTimePacer p;
  p.Start(Start);
  EXPECT_FALSE(p.SliceEnded(1999));
  EXPECT_TRUE(p.SliceEnded(2000));
  p.EndSlice(2300, Start + 2300);
  EXPECT_FALSE(p.SliceEnded(3999));
  EXPECT_TRUE(p.SliceEnded(4000));
  p.EndSlice(50000, Start + 50000);  // one long step (a delay) makes one slice
  EXPECT_FALSE(p.SliceEnded(51999));
  EXPECT_TRUE(p.SliceEnded(52000));
}

TEST(Pacer, WaitsToTheEndOfTheFrameOrForAKeyThatCame) {
  RealTimePacer p;
  p.Start(Start);
  // Caught up at 2 ms: wait for the end of the emulated frame, in one wait.
  EXPECT_EQ(p.WaitMicros(2000, Start + 1900, false), F - 1900);
  // A key came at 5 ms: the emulation, at 2 ms, goes on at once.
  EXPECT_EQ(p.WaitMicros(2000, Start + 5000, true), 0u);
  // ... but never runs ahead of real time for it.
  EXPECT_EQ(p.WaitMicros(2000, Start + 1500, true), 500u);
  // Behind real time: no wait, however near the frame's end.
  EXPECT_EQ(p.WaitMicros(2000, Start + F, false), 0u);
  // A long delay ahead of real time wakes at every display frame.
  EXPECT_EQ(p.WaitMicros(500000, Start + 1000, false), F - 1000);
  EXPECT_EQ(p.WaitMicros(500000, Start + 10 * F + 7, false), F - 7);
  EXPECT_EQ(p.WaitMicros(500000, Start + 500000, false), 30 * F - 500000) << "to the end of its frame";
}

TEST(Pacer, GivesUpALagLongerThanATenthOfASecond) {
  RealTimePacer p;
  p.Start(Start);
  p.EndSlice(2000, Start + 2000 + RealTimePacer::MaxLagMicros);  // just within: kept
  EXPECT_EQ(p.Real(Start + 2000 + RealTimePacer::MaxLagMicros), 2000 + RealTimePacer::MaxLagMicros);
  p.EndSlice(4000, Start + 500000);  // stopped for half a second
  EXPECT_EQ(p.Real(Start + 500000), 4000u) << "real time restarts where the emulation is";
  EXPECT_EQ(p.Real(Start + 501000), 5000u);
  p.Shift(300);  // the sound card runs slow: the emulation waits longer
  EXPECT_EQ(p.Real(Start + 501000), 4700u);
}

TEST(Pacer, PresentsOncePerDisplayFrameWhenCaughtUp) {
  RealTimePacer p;
  p.Start(Start);
  EXPECT_TRUE(p.MayPresent(2000, Start + 1000));
  p.Presented(Start + 1000);
  EXPECT_FALSE(p.MayPresent(4000, Start + 4000)) << "the same display frame";
  EXPECT_TRUE(p.MayPresent(F + 2000, Start + F + 10));
  p.Presented(Start + F + 10);
  // Catching up after a wait the picture is a moment old: shown once caught up ...
  EXPECT_FALSE(p.MayPresent(2 * F - 5000, Start + 2 * F + 100));
  EXPECT_TRUE(p.MayPresent(2 * F + 1000, Start + 2 * F + 200));
  // ... but a machine that cannot keep up shows one every other frame.
  EXPECT_TRUE(p.MayPresent(F, Start + 3 * F + 100));
}
TEST(Pacer, LeansOnASoundClockByItsShareOncePerFrame) {
  for (double share : {0.004, -0.01}) {
    SCOPED_TRACE(share);
    RealTimePacer p;
    p.Start(Start);
    uint64_t host = Start;
    for (int frame = 0; frame < 700; ++frame, host += F / 2) p.Lean(share, p.Real(host));  // asked twice a frame
    const double drift = double(int64_t(p.Real(host)) - int64_t(host - Start));
    const double expected = share * double(host - Start - F / 2);
    EXPECT_NEAR(drift, expected, std::abs(share) * F + 1) << "within a frame's share";
    const uint64_t real = p.Real(host);
    p.Lean(share, real);  // within the frame: nothing moves
    EXPECT_EQ(p.Real(host), real);
  }
}
}  // namespace
