// Mixed values become samples exactly as clamping std::lround's result would make them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/sample_round.h"

TEST(SampleRound, MatchesLroundThenClampAtEveryEdge) {
  const double cases[] = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                          std::nextafter(0.5, 1.0), std::nextafter(-0.5, -1.0), 1234.4999, -1234.5001,
                          32766.5, 32766.49, 32767.0, 32767.4, 32767.5, 40000.3, 9e15,
                          -32767.5, -32767.6, -32768.0, -32768.4, -32768.5, -40000.7, -9e15};
  for (double v : cases) {
    const long expected = std::clamp(std::lround(v), -32768L, 32767L);
    EXPECT_EQ(RoundToSample(v), expected) << "for " << v;
  }
}

TEST(SampleRound, MatchesLroundOverASweepOfQuarters) {
  for (int i = -140000; i <= 140000; ++i) {
    const double v = i / 4.0;  // whole numbers, quarters and halves throughout the range and beyond it
    ASSERT_EQ(RoundToSample(v), std::clamp(std::lround(v), -32768L, 32767L)) << "for " << v;
  }
}
