// The music module the build composes, as libxmp (the player behind the
// game's music) loads and plays it.
#include <gtest/gtest.h>
#include <xmp.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string ModulePath = std::string(DORVEX_DATA_DIR) + "/dorvex.mod";

class Module : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module(ctx, const_cast<char*>(ModulePath.c_str())), 0);
    xmp_get_module_info(ctx, &info);
  }
  void TearDown() override {
    xmp_release_module(ctx);
    xmp_free_context(ctx);
  }
  xmp_context ctx;
  xmp_module_info info;
};

TEST_F(Module, LoadsAsAFourChannelProTrackerModule) {
  std::ifstream in(ModulePath, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 1084u);
  EXPECT_EQ(std::string(bytes.begin() + 1080, bytes.begin() + 1084), "M.K.");
  EXPECT_EQ(info.mod->chn, 4);
  EXPECT_STREQ(info.mod->type, "Protracker M.K.");
  // About one and a half minutes before the song starts again.
  EXPECT_GE(info.seq_data[0].duration, 60000);
  EXPECT_LE(info.seq_data[0].duration, 120000);
}

// Every screen hears a layer of its own: each channel plays in every bar of the song.
TEST_F(Module, EveryChannelPlaysThroughTheWholeSong) {
  const xmp_module* m = info.mod;
  for (int pos = 0; pos < m->len; ++pos) {
    const xmp_pattern* p = m->xxp[m->xxo[pos]];
    for (int ch = 0; ch < 4; ++ch) {
      const xmp_track* t = m->xxt[p->index[ch]];
      std::set<int> instruments;
      int notes = 0;
      for (int row = 0; row < t->rows; ++row)
        if (t->event[row].note) ++notes, instruments.insert(t->event[row].ins);
      EXPECT_GE(notes, 4) << "position " << pos << " channel " << ch + 1;
      for (int ins : instruments) {
        ASSERT_GE(ins, 1);
        ASSERT_LE(ins, m->ins);
        EXPECT_GT(m->xxs[m->xxi[ins - 1].sub[0].sid].len, 0) << "instrument " << ins << " has a sample";
      }
    }
  }
}

// Played on past its end, the song starts again at its first position with
// no silence in between.
TEST_F(Module, LoopsBackToTheStartWithoutAPause) {
  ASSERT_EQ(xmp_start_player(ctx, 22050, XMP_FORMAT_MONO), 0);
  xmp_frame_info fi;
  int lastPos = 0, quietFrames = 0;
  bool wrapped = false;
  while (xmp_play_frame(ctx) == 0) {
    xmp_get_frame_info(ctx, &fi);
    if (fi.loop_count > 0) {
      wrapped = true;
      EXPECT_EQ(fi.pos, 0);
      EXPECT_EQ(lastPos, info.mod->len - 1);
      break;
    }
    lastPos = fi.pos;
    const int16_t* s = static_cast<const int16_t*>(fi.buffer);
    int peak = 0;
    for (int i = 0; i < fi.buffer_size / 2; ++i) peak = std::max(peak, std::abs(int(s[i])));
    quietFrames = peak < 50 ? quietFrames + 1 : 0;
    ASSERT_LT(quietFrames, 25) << "half a second of silence at position " << fi.pos << " row " << fi.row;
  }
  EXPECT_TRUE(wrapped);
  xmp_end_player(ctx);
}

}  // namespace
