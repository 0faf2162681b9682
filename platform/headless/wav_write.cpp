/*
 * Writes a 44-byte RIFF header and then the samples, with numbers split into bytes by shifts so
 * that the low byte comes first on any host.
 */
#include "platform/headless/wav_write.h"

#include <cstdio>

namespace {
void Put32(std::FILE* fp, uint32_t v) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, fp);
}
void Put16(std::FILE* fp, uint16_t v) {
  uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  std::fwrite(b, 1, 2, fp);
}
}  // namespace

bool WriteWav(const std::string& path, int sampleRate, const std::vector<int16_t>& samples) {
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) return false;
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, fp);
  // This size leaves out the first 8 bytes of the file: 44 - 8 = 36.
  Put32(fp, 36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, fp);
  Put32(fp, 16);
  Put16(fp, 1);  // PCM
  Put16(fp, 1);  // mono
  Put32(fp, uint32_t(sampleRate));
  // Bytes per second, two per sample: 44100 gives 88200.
  Put32(fp, uint32_t(sampleRate) * 2);
  Put16(fp, 2);
  Put16(fp, 16);
  std::fwrite("data", 1, 4, fp);
  Put32(fp, dataBytes);
  for (int16_t s : samples) Put16(fp, uint16_t(s));
  return std::fclose(fp) == 0;
}
