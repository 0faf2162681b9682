// Writes 16-bit mono PCM as a WAV file while it is rendered: the header is
// written first with its sizes open and filled in at Close. The format's
// 32-bit sizes end a file at 4 GiB; samples past that are not written, and
// one line on standard error says where the file stopped.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class WavWriter {
 public:
  // The largest data chunk whose RIFF size still fits in 32 bits.
  static constexpr uint64_t MaxDataBytes = 0xFFFFFFFFull - 36 - 1;

  explicit WavWriter(uint64_t maxDataBytes = MaxDataBytes) : maxDataBytes_(maxDataBytes & ~uint64_t(1)) {}
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool Open(const std::string& path, int sampleRate);
  bool IsOpen() const { return fp_ != nullptr; }
  void Write(const int16_t* samples, size_t count);
  // Writes the sizes into the header (where the file can seek: a pipe keeps
  // the open sizes, which readers take as "to the end") and closes the file.
  // False if anything could not be written.
  bool Close();
  uint64_t DataBytes() const { return dataBytes_; }

 private:
  std::FILE* fp_ = nullptr;
  std::string path_;
  int rate_ = 0;
  uint64_t dataBytes_ = 0;
  uint64_t maxDataBytes_;
  bool full_ = false;
  bool failed_ = false;
  std::vector<uint8_t> buffer_;
};
