// The rate control that keeps a device's queue near its target, against a
// model of a device that takes 512 samples at a time at its own pace while
// the host queues the resampled sound once a display frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "hosts/common/audio/rate_control.h"

namespace {
constexpr double Rate = 44100;
constexpr double Block = 512;
constexpr uint64_t FrameMicros = 14286;

struct Outcome {
  double lowest = 1e9, highest = 0;  // the queue after the first 5 s
  int dryRuns = 0;
  double worstSkew = 0, worstLean = 0;
  double pace = 0;  // learnt at the end
  double endSkew = 0, endLean = 0;
  double lowRatio = 1, highRatio = 1;                 // as seen after every reading
  double reportedLow = 0, reportedHigh = 0, reportedLean = 0;  // as the controller kept them
};

// The device takes Block samples every Block / (Rate * (1 + devicePace)) s;
// the emulation renders (1 + lean) of real time a frame, resampled by the ratio.
Outcome PlayDevice(double devicePace, double seconds, RateSettings settings = {}) {
  RateControl control(settings);
  Outcome o;
  double queued = settings.targetSamples, carry = 0;
  const double blockMicros = Block / (Rate * (1 + devicePace)) * 1e6;
  double nextBlock = blockMicros;
  for (uint64_t t = FrameMicros; t < uint64_t(seconds * 1e6); t += FrameMicros) {
    for (; nextBlock <= double(t); nextBlock += blockMicros) {
      if (queued < Block) ++o.dryRuns;
      queued = std::max(0.0, queued - Block);
    }
    carry += Rate * FrameMicros / 1e6 * (1 + control.ClockLean()) * control.Ratio();
    queued += std::floor(carry);
    carry -= std::floor(carry);
    control.Observe(queued, t);
    o.worstSkew = std::max(o.worstSkew, std::abs(control.Ratio() - 1));
    o.worstLean = std::max(o.worstLean, std::abs(control.ClockLean()));
    o.lowRatio = std::min(o.lowRatio, control.Ratio());
    o.highRatio = std::max(o.highRatio, control.Ratio());
    if (t > 5000000) o.lowest = std::min(o.lowest, queued), o.highest = std::max(o.highest, queued);
  }
  o.pace = control.DevicePace();
  o.endSkew = control.Ratio() - 1;
  o.endLean = control.ClockLean();
  o.reportedLow = control.LowestRatio();
  o.reportedHigh = control.HighestRatio();
  o.reportedLean = control.WidestLean();
  return o;
}

TEST(RateControl, HoldsTheQueueForADeviceWithinOnePercent) {
  const RateSettings s;
  for (double pace : {-0.01, -0.004, 0.0, 0.002, 0.01}) {
    SCOPED_TRACE(pace);
    const Outcome o = PlayDevice(pace, 60);
    EXPECT_EQ(o.dryRuns, 0);
    EXPECT_GT(o.lowest, s.targetSamples / 2 - Block) << "the queue sags by less than half its target";
    EXPECT_LT(o.highest, s.targetSamples * 1.6);
    EXPECT_LE(o.worstSkew, s.maxSkew + 1e-12);
    EXPECT_LE(o.worstLean, s.maxLean + 1e-12);
    EXPECT_NEAR(o.pace, pace, 0.001) << "the device's pace is learnt";
  }
}

TEST(RateControl, KeepsTheExtremesItReachedForTheReports) {
  for (double pace : {-0.012, 0.003, 0.012}) {
    SCOPED_TRACE(pace);
    const Outcome o = PlayDevice(pace, 20);
    EXPECT_EQ(o.reportedLow, o.lowRatio);
    EXPECT_EQ(o.reportedHigh, o.highRatio);
    EXPECT_EQ(o.reportedLean, o.worstLean);
    EXPECT_GT(o.highRatio - o.lowRatio, 0.002) << "the ratio moved, so the extremes mean something";
    EXPECT_EQ(o.reportedLean > 0, std::abs(pace) > 0.005) << "the clock leans only beyond the ratio's bound";
  }
}

TEST(RateControl, TheRatioTakesTheFirstHalfPercentAndTheClockOnlyTheRest) {
  const Outcome small = PlayDevice(0.003, 60);
  EXPECT_EQ(small.dryRuns, 0);
  EXPECT_NEAR(small.endSkew, 0.003, 0.0005);
  EXPECT_EQ(small.endLean, 0) << "once settled the clock is left alone";
  const Outcome large = PlayDevice(0.009, 60);
  EXPECT_NEAR(large.endSkew, 0.005, 1e-12);
  EXPECT_NEAR(large.endLean, 0.004, 0.0005);
  RateSettings s;
  s.maxSkew = 0.002;  // a narrower bound, as a setting may ask
  const Outcome narrow = PlayDevice(0.008, 60, s);
  EXPECT_EQ(narrow.dryRuns, 0);
  EXPECT_LE(narrow.worstSkew, 0.002 + 1e-12);
  EXPECT_NEAR(narrow.pace, 0.008, 0.001);
  EXPECT_NEAR(narrow.endLean, 0.006, 0.0005);
}

TEST(RateControl, ADeviceFarBeyondTheBoundsSaturatesBothAndRunsDry) {
  const RateSettings s;
  const Outcome fast = PlayDevice(0.03, 20);
  EXPECT_GT(fast.dryRuns, 0) << "the queue cannot hold: the sound queue's fades take over";
  EXPECT_NEAR(fast.worstSkew, s.maxSkew, 1e-12);
  EXPECT_NEAR(fast.worstLean, s.maxLean, 1e-12);
}

TEST(RateControl, APauseBetweenReadingsDoesNotSwingTheRatio) {
  RateControl c;
  const double target = c.Settings().targetSamples;
  c.Observe(target, 0);
  c.Observe(target, 10000000);  // ten seconds without a reading (the device rested)
  EXPECT_DOUBLE_EQ(c.Ratio(), 1);
  c.Observe(0, 10014286);  // one reading of an empty queue, as a device's burst can give
  EXPECT_LT(c.Ratio() - 1, 0.001) << "one reading moves the ratio a little, not to its bound";
  EXPECT_GT(c.Ratio(), 1);
}

// A stream to a sound server, read at every queuing: the server plays on
// smoothly, and the fill (queue and server) rises at each piece the host
// queues. The game's loop queues a frame's sound in one piece for 2.8 s,
// then in eight (the first small, the rest a moment later) with its clock a
// frame behind, and so on: a reading just after a small first piece must not
// stand for the whole frame before it, and the frame's shift is no drift.
struct StreamOutcome {
  double lowRatio = 2, highRatio = 0;  // after the first 20 s
  double lowest = 1e9, highest = 0;    // the fill, the same
  double pace = 0;
};

StreamOutcome PlayStream(double devicePace, double seconds, const RateSettings& settings) {
  RateControl control(settings);
  StreamOutcome o;
  double fill = settings.targetSamples;
  uint64_t last = 0;
  for (uint64_t frame = FrameMicros; frame < uint64_t(seconds * 1e6); frame += FrameMicros) {
    const bool pieces = (frame / 2800000) % 2 == 1;
    const bool shift = pieces != (((frame - FrameMicros) / 2800000) % 2 == 1);
    double sound = Rate * FrameMicros / 1e6 * (1 + control.ClockLean()) * control.Ratio();
    if (shift) sound = pieces ? 0 : 2 * sound;  // a frame late, and caught up
    for (int i = 0; i < (pieces ? 8 : 1); ++i) {
      const uint64_t t = frame + uint64_t(i) * 100;
      fill -= Rate * (1 + devicePace) * double(t - last) / 1e6;
      last = t;
      fill += pieces ? sound / 8 : sound;
      control.Observe(fill, t);
      if (t > 20000000) {
        o.lowRatio = std::min(o.lowRatio, control.Ratio());
        o.highRatio = std::max(o.highRatio, control.Ratio());
        o.lowest = std::min(o.lowest, fill);
        o.highest = std::max(o.highest, fill);
      }
    }
  }
  o.pace = control.DevicePace();
  return o;
}

TEST(RateControl, AStreamReadAtEveryQueuingHoldsItsRatioSteady) {
  RateSettings base;
  base.targetSamples = 1542;  // the window's stream: a write, a frame and 5 ms
  const RateSettings stream = ReadAtEveryQueuing(base);
  const StreamOutcome steady = PlayStream(0, 60, stream);
  // The shift alone swings the ratio; the pieces must add nothing to it (a
  // reading standing for the time before it took the ratio to 0.9988..1.0012
  // with these gains and no shift), and the swing stays under half its range
  // (the device's gains took it to both bounds).
  EXPECT_GT(steady.lowRatio, 1 - 0.002);
  EXPECT_LT(steady.highRatio, 1 + 0.002);
  for (double pace : {-0.01, 0.003, 0.01}) {
    SCOPED_TRACE(pace);
    const StreamOutcome o = PlayStream(pace, 90, stream);
    EXPECT_NEAR(o.pace, pace, 0.001) << "the device's pace is learnt";
    EXPECT_GT(o.lowest, 400) << "the queue never nears running dry, a frame's shift and all";
    EXPECT_LT(o.highest, stream.targetSamples * 2);
  }
}
}  // namespace
