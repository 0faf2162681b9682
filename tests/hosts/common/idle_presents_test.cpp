// When a browser's frame of a few idle pixels may wait.
#include <gtest/gtest.h>

#include "hosts/common/idle_presents.h"

namespace {
constexpr uint64_t F = IdlePresents::FrameMicros;
constexpr uint64_t T = 7000000;  // the host's clock need not start at 0

TEST(IdlePresents, AFewTilesWaitForTheThirdFrameAndNothingElseWaits) {
  IdlePresents p;
  EXPECT_FALSE(p.HoldBack(T, true)) << "nothing shown yet: the first frame at once";
  p.Presented(T);
  struct Case {
    uint64_t at;
    bool few, held;
  } cases[] = {
      {T + F, true, true},           // the next display frame
      {T + 2 * F, true, true},       // the one after
      {T + 3 * F - F / 2 - 1, true, true},
      {T + 3 * F - F / 2, true, false},  // the third: shown (a wake a little early too)
      {T + 3 * F, true, false},
      {T + F, false, false},         // more than a few tiles, or a colour: at once
      {T + 1, false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(p.HoldBack(c.at, c.few), c.held) << "at +" << c.at - T;
}

TEST(IdlePresents, AfterAKeyEveryChangeIsShownAtOnceForAQuarterSecond) {
  IdlePresents p;
  p.Presented(T);
  p.KeyRead(T + 1000);
  EXPECT_FALSE(p.HoldBack(T + F, true));
  p.Presented(T + F);
  EXPECT_FALSE(p.HoldBack(T + 2 * F, true));
  EXPECT_FALSE(p.HoldBack(T + 1000 + IdlePresents::AfterKeyMicros - 1, true));
  p.Presented(T + 1000 + IdlePresents::AfterKeyMicros - 1);
  EXPECT_TRUE(p.HoldBack(T + 1000 + IdlePresents::AfterKeyMicros + F, true)) << "the key is old now";
}
}  // namespace
