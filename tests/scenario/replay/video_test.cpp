// The video tool: its frames and its sound are the headless run's, frame by
// frame and sample by sample (checked on a lossless video), over the span
// asked for, at the scale asked for, as H.264 with full colour.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "record_run.h"

namespace {
const std::string MusicOn = "sound=\r\non\r\n";
// A new player into the main menu with the music on; the script ends there.
const std::string ToTheMenu = "Space A n n Enter y x shot:menu.raw\n";

std::string Output(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[65536];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

int MakeVideo(const fs::path& dir, const std::string& options) {
  const std::string command = "cd " + Quote(dir) + " && DORVEX_SEED=3 " + Quote(DORVEX_MAKE_VIDEO) + " " +
                              options + " > video_out.txt 2> video_err.txt";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "key=value" of ffprobe's compact output for one stream ("v:0", "a:0").
std::string Probe(const fs::path& video, const std::string& stream, const std::string& key) {
  const std::string line = Output("ffprobe -v error -count_frames -select_streams " + stream +
                                  " -show_entries stream=" + key + " -of default=nw=1:nk=1 " + Quote(video));
  return line.substr(0, line.find('\n'));
}

std::string Frame(const fs::path& video, int n) {
  return Output("ffmpeg -v error -i " + Quote(video) + " -vf 'select=eq(n\\," + std::to_string(n) +
                ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
}
std::string Sound(const fs::path& video) {
  return Output("ffmpeg -v error -i " + Quote(video) + " -f s16le -ac 1 -ar 44100 -");
}

// A raw screen dump through its palette, as 8-bit RGB.
std::string DumpAsRgb(const std::string& dump) {
  std::string rgb;
  const size_t n = 640 * 480;
  if (dump.size() != n + 48) return rgb;
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) {
      const unsigned v = uint8_t(dump[n + size_t(uint8_t(dump[i])) * 3 + c]);
      rgb += char((v * 255 + 31) / 63);
    }
  return rgb;
}

struct Headless { std::string wavData, shot; uint64_t endMicros = 0; };
Headless RunHeadless() {
  const fs::path dir = MakeScratchDir("video_headless", {{"dorvex.cfg", MusicOn}});
  WriteFile(dir / "keys.txt", ToTheMenu);
  const Outputs o = RunDorvexWith(dir, HostKind::Headless,
      {{"DORVEX_SEED", "3"}, {"DORVEX_KEYS", "keys.txt"}, {"DORVEX_WAV", "out.wav"}, {"DORVEX_TRACE", "trace.txt"}},
      {"e"});
  Headless h;
  EXPECT_EQ(o.exitCode, 99) << o.err;
  h.wavData = o.wav.size() > 44 ? o.wav.substr(44) : "";
  h.shot = ReadFile(dir / "menu.raw");
  const std::string exit = o.trace.substr(o.trace.rfind('\n', o.trace.size() - 2) + 1);
  h.endMicros = std::stoull(exit);
  return h;
}

TEST(VideoTool, ALosslessVideoHoldsTheHeadlessRunsFramesAndSound) {
  const Headless h = RunHeadless();
  ASSERT_GT(h.wavData.size(), 44100u * 2 * 3) << "three seconds of sound at least";
  const fs::path dir = MakeScratchDir("video_lossless", {{"dorvex.cfg", MusicOn}});
  WriteFile(dir / "keys.txt", ToTheMenu);
  ASSERT_EQ(MakeVideo(dir, "--lossless --scale 1 keys.txt out.mp4 e"), 0) << ReadFile(dir / "video_err.txt");
  const fs::path video = dir / "out.mp4";
  EXPECT_FALSE(fs::exists(dir / "DORVEX.dat")) << "the register of the current directory is left alone";

  // Every frame from 0 to the end of the run, 60 a second.
  const int frames = int(h.endMicros * 60 / 1000000) + 1;
  EXPECT_EQ(Probe(video, "v:0", "nb_read_frames"), std::to_string(frames));
  EXPECT_EQ(Probe(video, "v:0", "r_frame_rate"), "60/1");
  EXPECT_EQ(Probe(video, "v:0", "width"), "640");
  EXPECT_TRUE(Sound(video) == h.wavData) << "the sound track is the WAV's samples";
  // The menu stands still (no idle animation): the last frame is the last shot.
  const std::string menu = DumpAsRgb(h.shot);
  ASSERT_EQ(menu.size(), 640u * 480u * 3u);
  EXPECT_TRUE(Frame(video, frames - 1) == menu) << "the last frame is not the menu";
  EXPECT_FALSE(Frame(video, 30) == menu) << "half a second in, the title plays";
}

TEST(VideoTool, ASpanIsCutFromTheRunAtItsScale) {
  const Headless h = RunHeadless();
  const fs::path dir = MakeScratchDir("video_span", {{"dorvex.cfg", MusicOn}});
  WriteFile(dir / "keys.txt", ToTheMenu);
  ASSERT_EQ(MakeVideo(dir, "--lossless --scale 1 keys.txt whole.mp4 e"), 0);
  fs::remove(dir / "menu.raw");  // a shot is always a new file
  ASSERT_EQ(MakeVideo(dir, "--lossless --scale 1 --from 1 --to 2.5 keys.txt span.mp4 e"), 0)
      << ReadFile(dir / "video_err.txt");
  EXPECT_EQ(Probe(dir / "span.mp4", "v:0", "nb_read_frames"), "90");
  EXPECT_TRUE(Frame(dir / "span.mp4", 0) == Frame(dir / "whole.mp4", 60));
  EXPECT_TRUE(Frame(dir / "span.mp4", 89) == Frame(dir / "whole.mp4", 149));
  // One and a half seconds from 1 s, and then the next 5 ms falling to zero.
  const std::string span = Sound(dir / "span.mp4");
  ASSERT_EQ(span.size(), (66150u + 220u) * 2);
  EXPECT_TRUE(span.substr(0, 66150 * 2) == h.wavData.substr(44100 * 2, 66150 * 2));
  for (size_t i = 0; i < 220; ++i) {
    const auto at = [](const std::string& d, size_t k) { return int16_t(uint8_t(d[2 * k]) | uint8_t(d[2 * k + 1]) << 8); };
    const int16_t wav = at(h.wavData, 44100 + 66150 + i);
    ASSERT_EQ(at(span, 66150 + i), int16_t(double(wav) * double(219 - i) / 219)) << i;
  }

  // The default: H.264 with full colour, each pixel a square of the scale.
  fs::remove(dir / "menu.raw");
  ASSERT_EQ(MakeVideo(dir, "--scale 3 --to 0.5 keys.txt big.mp4 e"), 0) << ReadFile(dir / "video_err.txt");
  const fs::path big = dir / "big.mp4";
  EXPECT_EQ(Probe(big, "v:0", "codec_name"), "h264");
  EXPECT_EQ(Probe(big, "v:0", "profile"), "High 4:4:4 Predictive");
  EXPECT_EQ(Probe(big, "v:0", "pix_fmt"), "yuv444p");
  EXPECT_EQ(Probe(big, "v:0", "width") + "x" + Probe(big, "v:0", "height"), "1920x1440");
  EXPECT_EQ(Probe(big, "v:0", "nb_read_frames"), "30");
  EXPECT_EQ(Probe(big, "a:0", "codec_name"), "aac");
}

TEST(VideoTool, AShotNeverWritesOverTheGamesFilesOrOutsideTheDirectory) {
  const std::string register_ = std::string("\x10" "Ann             \x02\x00\x05\x00\x07\x00", 23);
  for (const char* shot : {"DORVEX.DAT", "../out.raw"}) {
    SCOPED_TRACE(shot);
    const fs::path dir = MakeScratchDir("video_shot", {{"dorvex.cfg", MusicOn}, {"dorvex.dat", register_}});
    WriteFile(dir / "keys.txt", std::string("Space shot:") + shot + "\n");
    EXPECT_EQ(MakeVideo(dir, "keys.txt o.mp4"), 98);
    EXPECT_NE(ReadFile(dir / "video_err.txt").find("shot:"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "dorvex.dat"), register_);
    EXPECT_FALSE(fs::exists(dir.parent_path() / "out.raw"));
    EXPECT_FALSE(fs::exists(dir / "o.mp4"));
  }
}

TEST(VideoTool, BadOptionsAreRefused) {
  const fs::path dir = MakeScratchDir("video_bad");
  WriteFile(dir / "keys.txt", "Space");
  for (const char* options : {"keys.txt", "--scale 0 keys.txt o.mp4", "--scale 9 keys.txt o.mp4",
                              "--from 2 --to 1 keys.txt o.mp4", "--to x keys.txt o.mp4", "--speed 2 keys.txt o.mp4"}) {
    EXPECT_EQ(MakeVideo(dir, options), 2) << options;
    EXPECT_NE(ReadFile(dir / "video_err.txt").find("usage: make_video"), std::string::npos) << options;
  }
  EXPECT_EQ(MakeVideo(dir, "no-such.txt o.mp4"), 98);
  EXPECT_FALSE(fs::exists(dir / "o.mp4"));
  // ffmpeg gives up on the output: the tool says so and ends, it does not wait on the pipes.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(MakeVideo(dir, "--to 30 keys.txt no-such-dir/o.mp4"), 1);
  EXPECT_NE(ReadFile(dir / "video_err.txt").find("ffmpeg failed"), std::string::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}
}  // namespace
