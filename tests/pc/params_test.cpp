// The command line and the run-time library's text-to-integer conversion.
#include <gtest/gtest.h>

#include "pc/params.h"

namespace {
// Feeds StrToInt good and bad texts, then sets a command line with SetCommandLine and reads it
// back through ParamCount and ParamStr.
TEST(StrToInt, ReadsBlanksSignsAndHexAndGivesZeroForEverythingElse) {
  // $FFFF fills all 16 bits and so reads as -1, while 32768 and $10000 do not fit and give 0.
  struct Case { const char* text; int16_t value; } cases[] = {
      {"5", 5},       {"  7", 7},     {"+12", 12},     {"-3", -3},    {"$1F", 31},
      {"$ff", 255},   {"-$10", -16},  {"$FFFF", -1},   {"32767", 32767}, {"-32768", -32768},
      {"32768", 0},   {"", 0},        {"h", 0},        {"5x", 0},     {"5 ", 0},
      {"$", 0},       {"-", 0},       {"1e3", 0},      {"$10000", 0}};
  for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(CommandLine, CountsParametersAndGivesEmptyTextPastTheEnd) {
  const char* argv[] = {"dorvex", "v", "5", "h"};
  SetCommandLine(4, const_cast<char**>(argv));
  // The program's name is not counted.
  EXPECT_EQ(ParamCount(), 3);
  EXPECT_EQ(ParamStr(1), "v");
  EXPECT_EQ(ParamStr(3), "h");
  EXPECT_EQ(ParamStr(4), "");
  EXPECT_EQ(ParamStr(0), "");
}
}  // namespace
