// The device's queue: played out as queued while fed; running dry or over, it
// fades and crossfades instead of stepping, and counts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "hosts/common/audio/sound_queue.h"

namespace {
constexpr size_t Target = 1764, Max = 6615, Block = 512, Fade = 220;

std::vector<int16_t> Tone(size_t from, size_t n) {  // 441 Hz, so any slice of it is known
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = int16_t(std::lround(12000 * std::sin(2 * M_PI * double(from + i) / 100)));
  return s;
}
constexpr int MaxToneStep = 754;  // 12000 * 2 sin(pi / 100), rounded up

int LargestStep(const std::vector<int16_t>& s) {
  int most = 0;
  for (size_t i = 1; i < s.size(); ++i) most = std::max(most, std::abs(s[i] - s[i - 1]));
  return most;
}

std::vector<int16_t> TakeBlocks(SoundQueue& q, int blocks) {
  std::vector<int16_t> out(size_t(blocks) * Block);
  for (int b = 0; b < blocks; ++b) q.Take(&out[size_t(b) * Block], Block);
  return out;
}

TEST(SoundQueue, PlaysWhatIsQueuedInOrderAfterTheLead) {
  // A sound already `late` when the queue restarts (rendered while a device
  // opened) has that much less silence before it, none once it is a whole
  // target late.
  for (const size_t late : {size_t(0), size_t(1000), Target, Target + 500}) {
    SCOPED_TRACE(late);
    SoundQueue q(Target, Max, 44100);
    q.Restart(late);
    const std::vector<int16_t> tone = Tone(0, 4 * Block + Target);  // more than is taken: never dry
    q.Push(tone.data(), tone.size());
    const size_t lead = Target - std::min(Target, late);
    EXPECT_EQ(q.Size(), lead + tone.size());
    const std::vector<int16_t> out = TakeBlocks(q, 4);
    for (size_t i = 0; i < lead; ++i) ASSERT_EQ(out[i], 0);
    for (size_t i = lead; i < out.size(); ++i) ASSERT_EQ(out[i], tone[i - lead]);
    EXPECT_EQ(q.Counts().dryRuns, 0u);
    EXPECT_EQ(q.Counts().taken, 4 * Block);
  }
}

TEST(SoundQueue, RunningDryFadesOutAndComesBackFadingIn) {
  SoundQueue q(Target, Max, 44100);
  q.Restart();
  const std::vector<int16_t> tone = Tone(0, 2000);
  q.Push(tone.data(), tone.size());
  // 3764 queued: six blocks leave 692, less than a block and its fade, so the
  // seventh block fades out and the eighth is silence.
  const std::vector<int16_t> out = TakeBlocks(q, 8);
  EXPECT_EQ(q.Counts().dryRuns, 1u);
  EXPECT_EQ(q.Counts().silence, Block);
  EXPECT_EQ(out[7 * Block - 1], 0);
  EXPECT_LE(LargestStep(out), MaxToneStep) << "no step where it ran dry";
  for (size_t i = Target; i < 7 * Block - Fade; ++i) ASSERT_EQ(out[i], tone[i - Target]);
  // Refilled below the target: still silent; at the target it fades back in,
  // from the 180 samples left.
  const std::vector<int16_t> more = Tone(2000, Target);
  q.Push(more.data(), 1000);
  EXPECT_EQ(LargestStep(TakeBlocks(q, 1)), 0);
  EXPECT_EQ(q.Counts().silence, 2 * Block);
  q.Push(more.data() + 1000, Target - 1000);
  const std::vector<int16_t> back = TakeBlocks(q, 1);
  EXPECT_EQ(back[0], 0) << "it fades in from nothing";
  EXPECT_LE(LargestStep(back), MaxToneStep);
  for (size_t i = Fade; i < Block; ++i) ASSERT_EQ(back[i], more[i - 180]);
  EXPECT_EQ(q.Counts().dryRuns, 1u);
  EXPECT_EQ(q.Counts().silence, 2 * Block);
  EXPECT_EQ(q.Counts().dropped, 0u) << "nothing is lost";
}

TEST(SoundQueue, RunningOverCrossfadesDownToTheTarget) {
  SoundQueue q(Target, Max, 44100);
  q.Restart();
  std::vector<int16_t> taken;
  size_t fed = 0;
  // The device stalls while the host goes on feeding.
  for (int i = 0; i < 20; ++i) {
    const std::vector<int16_t> piece = Tone(fed, 630);
    q.Push(piece.data(), piece.size());
    fed += piece.size();
    ASSERT_LE(q.Size(), Max);
  }
  EXPECT_GE(q.Counts().overflows, 1u);
  EXPECT_EQ(q.Size() + q.Counts().dropped, Target + fed);
  const std::vector<int16_t> out = TakeBlocks(q, 6);
  EXPECT_LE(LargestStep(out), MaxToneStep * 11 / 10) << "the crossfade of two pieces of one tone";
}

// A device that stalls after a click (a sound server starting a stream):
// the silence after it gives way, and the click plays whole when the device
// goes on; the sound after the silence comes in at the target.
TEST(SoundQueue, RunningOverOnSilenceLeavesTheSilenceOut) {
  SoundQueue q(Target, Max, 44100);
  q.Restart();
  const std::vector<int16_t> click = Tone(0, 300), silence(630, 0);
  q.Push(click.data(), click.size());
  for (int i = 0; i < 40; ++i) {
    q.Push(silence.data(), silence.size());
    ASSERT_LE(q.Size(), Max);
  }
  EXPECT_EQ(q.Counts().overflows, 0u);
  EXPECT_EQ(q.Counts().dropped, 0u);
  EXPECT_GT(q.Counts().trimmed, 0u);
  EXPECT_EQ(q.Size() + q.Counts().trimmed, Target + click.size() + 40 * silence.size());
  const std::vector<int16_t> out = TakeBlocks(q, 5);
  for (size_t i = 0; i < click.size(); ++i) ASSERT_EQ(out[Target + i], click[i]) << "the click whole";
  // Sound while over the limit is not silence: the queue crossfades as before.
  const std::vector<int16_t> tone = Tone(0, Max);
  q.Push(tone.data(), tone.size());
  EXPECT_EQ(q.Counts().overflows, 1u);
}

TEST(SoundQueue, AtTheEndEverythingQueuedPlaysThenSilence) {
  SoundQueue q(Target, Max, 44100);
  q.Restart();
  std::vector<int16_t> tone = Tone(0, 700);
  tone.back() = 0;  // the host's end fades to zero
  q.Push(tone.data(), tone.size());
  q.Ending();
  const std::vector<int16_t> out = TakeBlocks(q, 6);
  for (size_t i = 0; i < tone.size(); ++i) ASSERT_EQ(out[Target + i], tone[i]);
  for (size_t i = Target + tone.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0);
  EXPECT_EQ(q.Counts().dryRuns, 0u);
  EXPECT_TRUE(q.Empty());
}

TEST(SoundQueue, ADeviceThatStartsWithABurstLengthensTheLeadNotTheSound) {
  SoundQueue q(Target, Max, 44100);
  q.Restart();
  const std::vector<int16_t> tone = Tone(0, 630);
  q.Push(tone.data(), tone.size());
  // The device takes five blocks at once (a buffer of its own filling up):
  // the queue is held at its target by more silence before the tone.
  const std::vector<int16_t> burst = TakeBlocks(q, 5);
  EXPECT_EQ(LargestStep(burst), 0);
  EXPECT_GE(q.Size() + Block, Target) << "the queue is not drained by the burst";
  // Fed again as usual, the tone plays whole, with no fade and no dry run.
  std::vector<int16_t> played;
  for (size_t fed = 630; fed < 630 * 12; fed += 630) {
    const std::vector<int16_t> piece = Tone(fed, 630);
    q.Push(piece.data(), piece.size());
    const std::vector<int16_t> out = TakeBlocks(q, 1);
    played.insert(played.end(), out.begin(), out.end());
  }
  const auto first = std::find_if(played.begin(), played.end(), [](int16_t v) { return v != 0; });
  ASSERT_NE(first, played.end());
  const size_t at = size_t(first - played.begin()) - 1;  // the tone starts at 0
  for (size_t i = at; i < played.size(); ++i) ASSERT_EQ(played[i], Tone(0, 630 * 12)[i - at]) << i;
  EXPECT_EQ(q.Counts().dryRuns, 0u);
}
}  // namespace
