// DORVEX_VOLUME's two percentages.
#include <gtest/gtest.h>

#include "hosts/common/audio/volume_setting.h"

namespace {
// Each text goes through ParseVolume into a Volume with preset levels, so a refusal must both
// return false and leave those levels alone.
TEST(VolumeSetting, ReadsTwoPercentagesAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    // Not read when ok is false; the zeros there are filler.
    int music, speaker;
  };
  const Case cases[] = {
      {"70,100", true, 70, 100}, {"0,0", true, 0, 0},     {"100,5", true, 100, 5}, {"007,10", true, 7, 10},
      {"101,50", false, 0, 0},   {"50", false, 0, 0},     {"50,", false, 0, 0},    {",50", false, 0, 0},
      {"-1,50", false, 0, 0},    {"50 ,50", false, 0, 0}, {"5,5,5", false, 0, 0},  {"", false, 0, 0},
      {"1000,1", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Neither number occurs in the table, so a level stored before a refusal would show.
    Volume v{33, 44};
    EXPECT_EQ(ParseVolume(c.text, v), c.ok);
    EXPECT_EQ(v.music, c.ok ? c.music : 33) << "a refused setting leaves the levels as they were";
    EXPECT_EQ(v.speaker, c.ok ? c.speaker : 44);
  }
}
}  // namespace
