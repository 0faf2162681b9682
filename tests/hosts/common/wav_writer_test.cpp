// The WAV file streamed as the sound is rendered: sizes written at the end, a
// stop with one line at the format's limit, and a pipe as the output.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/common/wav_write.h"
#include "tests/support/scratch_dir.h"

namespace {
std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts the bytes together lowest first, whatever the byte order of the machine. The cast to
// uint8_t keeps a byte of 0x80 or more from being sign-extended over the higher bits.
uint32_t Le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
  return v;
}

// Neighbouring samples differ by 37, so a lost or shifted sample shows. With 1000 samples the
// values run from -20000 to 999 * 37 - 20000 = 16963 and stay within 16 bits.
std::vector<int16_t> Ramp(size_t n) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = int16_t(i * 37 - 20000);
  return s;
}

// 1000 rounds of 300 + 700 samples at two bytes each make 2000000 bytes of sound after a header of
// 44.
TEST(WavWriter, WritesPiecesAsTheyComeAndTheSizesAtTheEnd) {
  ScratchDir dir("wav");
  WavWriter wav;
  ASSERT_TRUE(wav.Open((dir / "out.wav").string(), 44100));
  const std::vector<int16_t> s = Ramp(1000);
  for (int piece = 0; piece < 1000; ++piece) {
    wav.Write(s.data(), 300);
    wav.Write(s.data() + 300, 700);
  }
  // On its way to the file, not held: all but a buffer's worth is there before the end.
  EXPECT_GE(Read(dir / "out.wav").size(), 44u + 2000000 - 65536);
  ASSERT_TRUE(wav.Close());
  const std::string b = Read(dir / "out.wav");
  ASSERT_EQ(b.size(), 44u + 2000000);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 bytes of header, plus the sound.
  EXPECT_EQ(Le32(b, 4), 36u + 2000000);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32(b, 24), 44100u);
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(Le32(b, 40), 2000000u);
  for (size_t i = 0; i < 2000; ++i)
    ASSERT_EQ(int16_t(uint8_t(b[44 + 2 * i]) | uint8_t(b[45 + 2 * i]) << 8), s[i % 1000]) << i;
}

// A limit of 1001 bytes is cut to 1000, which is 500 samples: the first write goes in whole, the
// second gives its first 100 samples and the third nothing. The message must come once although
// two writes run over.
TEST(WavWriter, StopsAtTheLimitWithOneLine) {
  ScratchDir dir("wav");
  WavWriter wav(1001);  // 500 samples (the limit is kept even)
  ASSERT_TRUE(wav.Open((dir / "cut.wav").string(), 8000));
  const std::vector<int16_t> s = Ramp(400);
  testing::internal::CaptureStderr();
  wav.Write(s.data(), 400);
  wav.Write(s.data(), 400);
  wav.Write(s.data(), 400);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(wav.Close());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("cut.wav"), std::string::npos) << err;
  const std::string b = Read(dir / "cut.wav");
  EXPECT_EQ(b.size(), 44u + 1000);
  EXPECT_EQ(Le32(b, 40), 1000u);
  EXPECT_EQ(Le32(b, 4), 1036u);
}

// A pipe cannot be wound back to fill in the sizes at the end, so the header must go out with a
// length that stands for an open end.
TEST(WavWriter, APipeGetsTheSamplesAfterAnOpenHeader) {
  ScratchDir dir("wav");
  const std::string out = (dir / "piped.wav").string();
  std::FILE* reader = popen(("cat > " + out).c_str(), "w");
  ASSERT_NE(reader, nullptr);
  // The writer takes a path, so the pipe's writing end is named through its descriptor in /dev/fd.
  const std::string pipe = "/dev/fd/" + std::to_string(fileno(reader));
  WavWriter wav;
  ASSERT_TRUE(wav.Open(pipe, 22050));
  const std::vector<int16_t> s = Ramp(100);
  wav.Write(s.data(), s.size());
  EXPECT_TRUE(wav.Close());
  // Waits for cat to end; before that the output file may still be incomplete.
  pclose(reader);
  const std::string b = Read(out);
  ASSERT_EQ(b.size(), 44u + 200);
  // With the 36 header bytes added this is 0xFFFFFFFF, the largest size that 32 bits hold.
  EXPECT_EQ(Le32(b, 40), 0xFFFFFFFFu - 36) << "a length no reader takes literally";
}
}  // namespace
