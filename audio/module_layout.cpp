/*
 * Decides from the bytes alone whether a module is whole, and stops at the first fault with its
 * reason in why. The checks build on one another: the file's size covers the header, the header's
 * order table gives the number of patterns, and that number gives where the sample data starts.
 * Byte and Word check no bounds themselves, so each stage may only read what an earlier one has
 * shown to be in the file.
 */
#include "audio/module_layout.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr size_t SampleCount = 31;
constexpr size_t SampleHeaderAt = 20, SampleHeaderBytes = 30;
constexpr size_t SongLengthAt = 950, OrderAt = 952, Orders = 128, TagAt = 1080;
constexpr size_t PatternsAt = 1084, PatternBytes = 64 * 4 * 4;
constexpr int MaxPatterns = 128;
constexpr const char* FourChannelTags[] = {"M.K.", "M!K!", "4CHN", "FLT4"};

unsigned Byte(const std::string& b, size_t at) { return static_cast<unsigned char>(b[at]); }
// High byte first: the bytes 0x01 0x02 give 258.
size_t Word(const std::string& b, size_t at) { return size_t(Byte(b, at)) << 8 | Byte(b, at + 1); }

bool Fail(std::string& why, const std::string& what) {
  why = what;
  return false;
}

bool CheckSamples(const std::string& b, size_t dataAt, std::string& why) {
  size_t total = 0;
  for (size_t s = 0; s < SampleCount; ++s) {
    const size_t at = SampleHeaderAt + s * SampleHeaderBytes;
    const std::string name = "sample " + std::to_string(s + 1);
    // The header counts in two-byte words, so each figure is doubled to compare in bytes; a stored
    // length of 100 means 200 bytes.
    const size_t length = Word(b, at + 22) * 2, loopStart = Word(b, at + 26) * 2,
                 loopLength = Word(b, at + 28) * 2;
    if (Byte(b, at + 24) > 15) return Fail(why, name + ": finetune out of range");
    if (Byte(b, at + 25) > 64) return Fail(why, name + ": volume above 64");
    // A loop of one word (or none) plays the sample once.
    if (loopLength > 2 && loopStart + loopLength > length)
      return Fail(why, name + ": its loop ends past the sample");
    if (loopLength <= 2 && loopStart > length) return Fail(why, name + ": its loop starts past the sample");
    total += length;
  }
  // Samples lie back to back from dataAt, so their summed length is enough to check; bytes left
  // over after them are accepted.
  if (dataAt + total > b.size()) return Fail(why, "the samples end past the end of the file");
  return true;
}

// Every note's sample exists; a jump goes to a position of the song, a break to a row.
bool CheckPatterns(const std::string& b, size_t patterns, size_t songLength, std::string& why) {
  for (size_t p = 0; p < patterns; ++p)
    for (size_t cell = 0; cell < 64 * 4; ++cell) {
      const size_t at = PatternsAt + p * PatternBytes + cell * 4;
      // The sample number is split over two bytes: a first byte of 0x10 and a third of 0x2C give
      // sample 0x12, or 18, with effect 0xC. Number 0 passes.
      const unsigned sample = (Byte(b, at) & 0xF0) | Byte(b, at + 2) >> 4;
      const unsigned effect = Byte(b, at + 2) & 0x0F, param = Byte(b, at + 3);
      const std::string where = "pattern " + std::to_string(p) + " row " + std::to_string(cell / 4);
      if (sample > SampleCount) return Fail(why, where + ": a sample that is not there");
      if (effect == 0xB && param >= songLength) return Fail(why, where + ": a jump past the song");
      // The row is written as two decimal digits, one in each half of the byte: 0x63 is row 63 and
      // passes, 0x64 is row 64 and fails, and 0x1A fails because its low digit is above 9.
      if (effect == 0xD && (param >> 4 > 9 || (param & 15) > 9 || (param >> 4) * 10 + (param & 15) > 63))
        return Fail(why, where + ": a break to a row that is not there");
    }
  return true;
}
}  // namespace

bool CheckModuleLayout(const std::string& b, std::string& why) {
  if (b.size() < PatternsAt) return Fail(why, "shorter than a module's header");
  bool tagged = false;
  for (const char* tag : FourChannelTags) tagged |= b.compare(TagAt, 4, tag) == 0;
  if (!tagged) return Fail(why, "not a 4-channel module (no M.K. tag)");
  const size_t songLength = Byte(b, SongLengthAt);
  if (songLength < 1 || songLength > Orders) return Fail(why, "a song of no positions or more than 128");
  // The player counts the patterns from the whole order table, used or not.
  size_t patterns = 0;
  for (size_t i = 0; i < Orders; ++i) {
    const unsigned p = Byte(b, OrderAt + i);
    if (p >= MaxPatterns) return Fail(why, "position " + std::to_string(i) + " names pattern " + std::to_string(p));
    // The highest number named decides, not how many differ: an order table naming only 0 and 5
    // needs six patterns in the file, which puts the samples at 1084 + 6 * 1024 = 7228.
    if (p + 1 > patterns) patterns = p + 1;
  }
  const size_t dataAt = PatternsAt + patterns * PatternBytes;
  if (dataAt > b.size()) return Fail(why, "the patterns end past the end of the file");
  // CheckPatterns indexes the file unchecked, so it has to come after the test of dataAt above.
  return CheckPatterns(b, patterns, songLength, why) && CheckSamples(b, dataAt, why);
}
