// Without a display the window host says so in one line and how to run
// without one, instead of failing somewhere inside SDL.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
TEST(WindowHost, NoDisplayIsOneLineThatNamesTheHeadlessHost) {
  const std::string err = testing::TempDir() + "dorvex_no_display.err";
  const std::string cmd = "cd " + testing::TempDir() +
                          " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u DORVEX_HEADLESS DORVEX_DIR=. " +
                          DORVEX_BINARY + " > /dev/null 2> " + err;
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::FILE* fp = std::fopen(err.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::string text;
  for (int c; (c = std::fgetc(fp)) != EOF;) text += char(c);
  std::fclose(fp);
  EXPECT_NE(text.find("no display"), std::string::npos) << text;
  EXPECT_NE(text.find("DORVEX_HEADLESS=1"), std::string::npos) << text;
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
}
}  // namespace
