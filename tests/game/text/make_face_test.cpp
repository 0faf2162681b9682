// The face generator refuses drawings that would make a wrong glyph.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class MakeFace : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("make_face_test_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the generator on a drawing; true when it made a table.
  bool Make(const std::string& drawing) {
    std::ofstream(dir / "face.txt") << drawing;
    const fs::path tool = fs::path(DORVEX_BINARY).parent_path() / "tools" / "make_face";
    const std::string command = tool.string() + " " + (dir / "face.txt").string() + " " +
                                (dir / "face.cpp").string() + " TestGlyphs 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }
  std::string Output() {
    std::ifstream in(dir / "face.cpp");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(MakeFace, BoxComesFromTheDrawing) {
  ASSERT_TRUE(Make("glyph x left 1 top 2\n#.#\n.#.\n"));
  EXPECT_NE(Output().find("\"bcdd101010\""), std::string::npos) << Output();
}

TEST_F(MakeFace, RejectsRowsOfDifferentWidths) {
  EXPECT_FALSE(Make("glyph x left 0 top 0\n##\n###\n##\n"));
}

TEST_F(MakeFace, ShortLastRowMustLeaveOnlyClearCells) {
  EXPECT_TRUE(Make("glyph x left 0 top 0 cells 4\n###\n#..\n"));
  EXPECT_NE(Output().find("\"aacb1111\""), std::string::npos) << Output();
  EXPECT_FALSE(Make("glyph x left 0 top 0 cells 4\n###\n#.#\n"));
  EXPECT_FALSE(Make("glyph x left 0 top 0 cells 3\n###\n#..\n"));  // a whole row short
}

TEST_F(MakeFace, RejectsTheSameCharacterTwice) {
  EXPECT_FALSE(Make("glyph x left 0 top 0\n#\nglyph x left 0 top 0\n#\n"));
}

TEST_F(MakeFace, HeaderBytesPastZAreWrittenAsOctal) {
  // Top 32 is the byte 0x81, written so that a following digit cannot join it.
  ASSERT_TRUE(Make("glyph x left 0 top 32\n#\n"));
  EXPECT_NE(Output().find("\"a\\201a\\2011\""), std::string::npos) << Output();
}

}  // namespace
