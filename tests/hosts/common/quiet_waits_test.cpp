// How long a browser's wait may last while the game is quiet.
#include <gtest/gtest.h>

#include "hosts/common/quiet_waits.h"

namespace {
constexpr uint64_t F = QuietWaits::FrameMicros;
constexpr uint64_t T = 9000000;  // the host's clock need not start at 0
// Passed as showAt when no held frame is waiting to be shown.
constexpr uint64_t None = QuietWaits::NothingDue;

// The pacer's wait ends at T + w, and the longer waits end whole frames after it: at most two
// more, or one with sound playing. A frame due up to half a frame before such a wake is left to
// that wake, so T + w + 2 * F - F / 2 still gives w + 2 * F. Anything due by T + w leaves the
// pacer's wait as it is.
TEST(QuietWaits, AWaitGoesOnOverWholeFramesUntilAFrameIsDue) {
  QuietWaits q;
  const uint64_t w = 5000;  // the pacer's wait, to the next display frame at T + w
  struct Case {
    const char* what;
    uint64_t showAt;
    bool sound;
    uint64_t wait;
  } cases[] = {
      {"nothing to show: to the third frame", None, false, w + 2 * F},
      {"sound playing: to the second frame", None, true, w + F},
      {"a frame due now", T, false, w},
      {"a frame due now, sound playing", T, true, w},
      {"a frame due at the pacer's wake", T + w, false, w},
      {"held tiles due between the next two frames", T + w + F / 2, false, w + F},
      {"held tiles due at the third frame", T + w + 2 * F - F / 2, false, w + 2 * F},
      {"held tiles due at the third frame, sound playing", T + w + 2 * F - F / 2, true, w + F},
  };
  for (const Case& c : cases) EXPECT_EQ(q.Wait(w, T, c.showAt, c.sound), c.wait) << c.what;
  EXPECT_EQ(q.Wait(0, T, None, false), 0u) << "no wait stays none";
}

// Busy(T) holds the wait at the pacer's 4000 up to the last microsecond before T +
// QuietAfterMicros; at that very time the two extra frames are back.
TEST(QuietWaits, NoLongWaitForAQuarterSecondAfterAKeyOrALargerChange) {
  QuietWaits q;
  q.Busy(T);
  EXPECT_EQ(q.Wait(4000, T + F, None, false), 4000u);
  EXPECT_EQ(q.Wait(4000, T + QuietWaits::QuietAfterMicros - 1, None, false), 4000u);
  EXPECT_EQ(q.Wait(4000, T + F, None, true), 4000u) << "sound playing";
  EXPECT_EQ(q.Wait(4000, T + QuietWaits::QuietAfterMicros, None, false), 4000 + 2 * F) << "quiet again";
}
// Woke takes the wait asked for, the time it really took and the time now. A wake counts as late
// from LateMicros over what was asked, so late - 1 is still on time.
TEST(QuietWaits, AfterTwoLateWakesInASecondSoundWakesTheHostAtEveryFrameForTenSeconds) {
  QuietWaits q;
  const uint64_t late = QuietWaits::LateMicros, again = QuietWaits::LateAgainMicros;
  q.Woke(F, F + late - 1, T);
  q.Woke(F, F + late - 1, T + F);
  EXPECT_EQ(q.Wait(4000, T + F, None, true), 4000 + F) << "a little late is on time";
  // The wait took less than was asked. A bare unsigned difference would wrap round to a huge
  // lateness here, so an early wake must not count.
  q.Woke(F, F / 2, T + 2 * F);
  EXPECT_EQ(q.Wait(4000, T + 2 * F, None, true), 4000 + F) << "woken early by a key";
  q.Woke(F, F + late, T + 2 * F);
  EXPECT_EQ(q.Wait(4000, T + 3 * F, None, true), 4000 + F) << "late once: a stall";
  // Exactly LateAgainMicros after the first late wake is already too far apart to make a pair.
  q.Woke(F, F + late, T + 2 * F + again);
  EXPECT_EQ(q.Wait(4000, T + 3 * F + again, None, true), 4000 + F) << "late again, a second on: another stall";
  // Half of LateAgainMicros after the second late wake, so these two do make a pair, and the time
  // of frame-by-frame wakes counts from t.
  const uint64_t t = T + 2 * F + again + again / 2;
  q.Woke(F, F + late, t);
  EXPECT_EQ(q.Wait(4000, t + F, None, true), 4000u) << "late twice in a second: every frame";
  EXPECT_EQ(q.Wait(4000, t + F, None, false), 4000 + 2 * F) << "no sound: the long waits as before";
  EXPECT_EQ(q.Wait(4000, t + QuietWaits::AfterLateMicros - 1, None, true), 4000u);
  EXPECT_EQ(q.Wait(4000, t + QuietWaits::AfterLateMicros, None, true), 4000 + F) << "ten seconds on";
}
}  // namespace
