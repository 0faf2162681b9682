/*
 * Streams samples to disk behind a 44-byte header that is written twice: Open puts in the largest
 * sizes, Write appends samples and counts their bytes, and Close goes back to put in the real
 * count. A failed write does not stop the stream; it sets a flag that makes Close return false.
 */
#include "hosts/common/wav_write.h"

#include <algorithm>

namespace {
void Put32(uint8_t* p, uint32_t v) {
  // Lowest byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// The 44-byte header of a mono 16-bit PCM file with dataBytes of samples.
void Header(uint8_t* h, int rate, uint32_t dataBytes) {
  std::copy_n("RIFF", 4, h);
  // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 more than the data.
  Put32(h + 4, dataBytes + 36);
  std::copy_n("WAVEfmt ", 8, h + 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 1);  // mono
  Put32(h + 24, uint32_t(rate));
  Put32(h + 28, uint32_t(rate) * 2);
  Put16(h + 32, 2);
  Put16(h + 34, 16);
  std::copy_n("data", 4, h + 36);
  Put32(h + 40, dataBytes);
}
}  // namespace

WavWriter::~WavWriter() {
  if (fp_) Close();
}

bool WavWriter::Open(const std::string& path, int sampleRate) {
  fp_ = std::fopen(path.c_str(), "wb");
  if (!fp_) return false;
  path_ = path;
  rate_ = sampleRate;
  dataBytes_ = 0;
  full_ = failed_ = false;
  uint8_t h[44];
  // Header adds the 36 back, so the RIFF size comes to 0xFFFFFFFF without wrapping to a small
  // number.
  Header(h, rate_, 0xFFFFFFFFu - 36);  // open sizes until Close
  failed_ = std::fwrite(h, 1, sizeof h, fp_) != sizeof h;
  return true;
}

void WavWriter::Write(const int16_t* samples, size_t count) {
  if (!fp_ || full_ || count == 0) return;
  uint64_t bytes = uint64_t(count) * 2;
  if (dataBytes_ + bytes > maxDataBytes_) {
    // The constructor made the limit even, so the cut never splits a sample.
    bytes = maxDataBytes_ - dataBytes_;
    full_ = true;
    std::fprintf(stderr, "%s: the WAV format ends at 4 GiB; the sound after %.1f s is not written\n",
                 path_.c_str(), double(dataBytes_ + bytes) / 2 / rate_);
  }
  buffer_.resize(size_t(bytes));
  for (size_t i = 0; i < buffer_.size() / 2; ++i) Put16(&buffer_[2 * i], uint16_t(samples[i]));
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), fp_) != buffer_.size()) failed_ = true;
  dataBytes_ += bytes;
}

bool WavWriter::Close() {
  if (!fp_) return false;
  // A failed seek is no error here: the open sizes simply stay.
  if (std::fseek(fp_, 0, SEEK_SET) == 0) {
    uint8_t h[44];
    Header(h, rate_, uint32_t(dataBytes_));
    if (std::fwrite(h, 1, sizeof h, fp_) != sizeof h) failed_ = true;
  }
  const bool closed = std::fclose(fp_) == 0;
  fp_ = nullptr;
  return closed && !failed_;
}
