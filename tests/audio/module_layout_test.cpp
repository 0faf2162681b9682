// The check of a module's structure made before libxmp sees it: whole modules
// pass, each kind of damage is refused for what it is, and a refused module
// plays as no music at all.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "audio/module_layout.h"
#include "audio/sound_mixer.h"
#include "mod_fixture.h"
#include "support/scratch_dir.h"

namespace {
// Two patterns, a looped sample of 16 words; the song plays pattern 0 and 1.
std::string Whole() {
  // BuildMod's default cycle of 32 bytes gives sample 1 its 16 words and a loop over its whole
  // length. With two patterns of 1024 bytes each, the module is 1084 + 2048 + 32 = 3164 bytes, so
  // the sample data ends exactly at the end of the file.
  const std::vector<uint8_t> m = BuildMod({0, 1}, 0, {{0, 0, 0, 428}, {1, 8, 2, 214, 0xC, 40}});
  return std::string(m.begin(), m.end());
}

// Byte offsets: a 20-byte title and 31 sample records of 30 bytes put the song length at 950. The
// restart byte follows it, then 128 order entries from 952, the 4-byte tag, and the pattern data.
constexpr size_t Sample1 = 20, SongLength = 950, Order = 952, Tag = 1080, Pattern0 = 1084;

// Stores v high byte first, the order in which BuildMod writes the lengths and loop fields of a
// sample record.
void Word(std::string& m, size_t at, unsigned v) {
  m[at] = char(v >> 8);
  m[at + 1] = char(v);
}

// The cell of pattern 0, row 1, channel 0: sample, effect and parameter.
void Cell(std::string& m, unsigned sample, unsigned effect, unsigned param) {
  // A row is 4 channels of 4 bytes, so row 1 begins 16 bytes in. Whole() puts no note there, and
  // the period byte m[at + 1] stays 0.
  const size_t at = Pattern0 + 16;
  // The sample number is split over two bytes: 32 (0x20) puts 0x20 here and 0 in the high half of
  // the third byte.
  m[at] = char(sample & 0xF0);
  m[at + 2] = char((sample & 0x0F) << 4 | effect);
  m[at + 3] = char(param);
}

TEST(ModuleLayout, WholeModulesPass) {
  std::string why;
  EXPECT_TRUE(CheckModuleLayout(Whole(), why)) << why;
  std::ifstream in(DORVEX_DATA_DIR "/dorvex.mod", std::ios::binary);
  const std::string game((std::istreambuf_iterator<char>(in)), {});
  // An unopened or cut file would leave too few bytes, and stops here instead of showing up as a
  // layout error.
  ASSERT_GT(game.size(), 1084u);
  EXPECT_TRUE(CheckModuleLayout(game, why)) << "the game's own music: " << why;
}

TEST(ModuleLayout, EachKindOfDamageIsRefused) {
  // Each damage edits a fresh whole module, and `says` must occur in the reason given. Loop fields
  // count words: a loop start of 10 with the length of 16 ends at word 26 of a 16-word sample.
  // Order entry 5 needs six patterns, 1084 + 6 * 1024 = 7228 bytes, more than the 3164 there are.
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* says;
  } cases[] = {
      {"cut inside the header", [](std::string& m) { m.resize(1083); }, "shorter than a module's header"},
      {"six channels", [](std::string& m) { m.replace(Tag, 4, "6CHN"); }, "not a 4-channel module"},
      {"no positions", [](std::string& m) { m[SongLength] = 0; }, "no positions"},
      {"129 positions", [](std::string& m) { m[SongLength] = char(129); }, "more than 128"},
      {"an unused position naming pattern 200", [](std::string& m) { m[Order + 100] = char(200); },
       "names pattern 200"},
      {"a pattern past the end", [](std::string& m) { m[Order + 1] = 5; }, "patterns end past the end"},
      {"the sample data cut", [](std::string& m) { m.resize(m.size() - 1); }, "samples end past the end"},
      {"a sample longer than the file", [](std::string& m) { Word(m, Sample1 + 22, 0xFFFF); },
       "samples end past the end"},
      {"a loop past the sample", [](std::string& m) { Word(m, Sample1 + 26, 10); }, "loop ends past the sample"},
      {"a loop longer than the sample", [](std::string& m) { Word(m, Sample1 + 28, 17); },
       "loop ends past the sample"},
      {"a one-shot sample's loop start past its end",
       [](std::string& m) { Word(m, Sample1 + 30 + 26, 5); }, "loop starts past the sample"},
      {"volume 65", [](std::string& m) { m[Sample1 + 25] = 65; }, "volume above 64"},
      {"finetune 16", [](std::string& m) { m[Sample1 + 24] = 16; }, "finetune out of range"},
      {"a note of sample 32", [](std::string& m) { Cell(m, 32, 0, 0); }, "a sample that is not there"},
      {"a jump past the song", [](std::string& m) { Cell(m, 0, 0xB, 2); }, "a jump past the song"},
      {"a break to row 64", [](std::string& m) { Cell(m, 0, 0xD, 0x64); }, "a break to a row"},
      {"a break that is no decimal", [](std::string& m) { Cell(m, 0, 0xD, 0x0A); }, "a break to a row"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string m = Whole();
    c.damage(m);
    std::string why;
    EXPECT_FALSE(CheckModuleLayout(m, why));
    // Checking the text as well as the refusal catches a module turned down for some other reason
    // than the damage made.
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
  // What stays inside the song and its samples is whole.
  std::string m = Whole();
  // Both values are the highest allowed: 31 is the last sample record, though an empty one, and
  // position 1 is the last of a two-position song.
  Cell(m, 31, 0xB, 1);
  m[SongLength + 1] = char(127);  // the restart byte ProTracker writes
  std::string why;
  EXPECT_TRUE(CheckModuleLayout(m, why)) << why;
}

TEST(ModuleLayout, ARefusedModuleIsNoMusic) {
  ScratchDir dir("module_layout");
  std::string damaged = Whole();
  damaged[Order + 1] = 5;
  // Writes the bytes to a file, plays half a second of it at 44100 Hz and returns the largest
  // absolute sample, 0 for silence.
  const auto play = [&](const std::string& bytes) {
    const std::string path = (dir / "dorvex.mod").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the mixer opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    SoundMixer mixer(44100);
    mixer.MusicStart(path.c_str(), 14000);
    const uint8_t full[4] = {255, 255, 255, 255};
    mixer.MusicVolumes(full);
    std::vector<int16_t> out;
    mixer.RenderTo(22050, out);
    int loudest = 0;
    for (int16_t s : out) loudest = std::max(loudest, std::abs(int(s)));
    return loudest;
  };
  // Without this control, a mixer that never played anything would pass the check below.
  EXPECT_GT(play(Whole()), 1000) << "a whole module plays";
  EXPECT_EQ(play(damaged), 0);
}
}  // namespace
