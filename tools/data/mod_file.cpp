/*
 * Serialises a Module into one byte vector, appended strictly in file order: title, sample
 * headers, order table, signature, pattern cells, then raw sample data. Nothing is patched
 * afterwards, so moving a step moves its bytes in the file. Bad input throws, so a caller never
 * receives a partial image.
 */
#include "mod_file.h"

#include <stdexcept>

namespace mod {
namespace {

const int Periods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                         428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                         214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// Pads short text with zeros and cuts long text silently; text that fills the field gets no
// terminator.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  for (size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}
void PutWord(std::vector<uint8_t>& out, uint32_t words) {
  if (words > 0xFFFF) throw std::length_error("sample too long");
  out.push_back(uint8_t(words >> 8));
  out.push_back(uint8_t(words & 0xFF));
}

}  // namespace

// "F#2" matches index 6 and gives 1 + 6 + 12 = 19.
int Note(const std::string& name) {
  static const char* names[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  if (name.size() != 3 || name[2] < '1' || name[2] > '3') throw std::invalid_argument("note " + name);
  for (int i = 0; i < 12; ++i)
    if (name.compare(0, 2, names[i]) == 0) return 1 + i + 12 * (name[2] - '1');
  throw std::invalid_argument("note " + name);
}

int Period(int note) {
  if (note < 1 || note > 36) throw std::out_of_range("note out of the three octaves");
  return Periods[note - 1];
}

std::vector<uint8_t> Encode(const Module& m) {
  if (m.samples.size() > 31 || m.order.empty() || m.order.size() > 128)
    throw std::invalid_argument("module shape");
  std::vector<uint8_t> out;
  PutText(out, m.title, 20);
  for (size_t i = 0; i < 31; ++i) {
    // Unused slots still need a header, so a default Sample fills them with zero length.
    Sample s = i < m.samples.size() ? m.samples[i] : Sample{};
    if (s.data.size() % 2 || s.loopStart % 2 || s.loopLength % 2 ||
        s.loopStart + s.loopLength > s.data.size())
      throw std::invalid_argument("sample " + s.name);
    PutText(out, s.name, 22);
    PutWord(out, uint32_t(s.data.size() / 2));
    // Keeps the low nibble in two's complement: -1 is stored as 15.
    out.push_back(uint8_t(s.finetune & 0x0F));
    out.push_back(s.volume);
    PutWord(out, s.loopLength ? s.loopStart / 2 : 0);
    PutWord(out, s.loopLength ? s.loopLength / 2 : 1);
  }
  out.push_back(uint8_t(m.order.size()));
  out.push_back(127);  // restart byte as ProTracker writes it: the song starts over at 0
  // Players derive the pattern count from the highest table entry, so patterns above it are not
  // written.
  uint8_t highest = 0;
  for (size_t i = 0; i < 128; ++i) {
    uint8_t p = i < m.order.size() ? m.order[i] : 0;
    if (p >= m.patterns.size()) throw std::out_of_range("order names a missing pattern");
    highest = std::max(highest, p);
    out.push_back(p);
  }
  PutText(out, "M.K.", 4);
  for (size_t p = 0; p <= highest; ++p)
    for (const auto& row : m.patterns[p])
      for (const Cell& c : row) {
        int period = c.note ? Period(c.note) : 0;
        // Sample 18, period 428 (0x1AC), effect 12 and param 40 pack to 11 AC 2C 28 in hex.
        out.push_back(uint8_t((c.sample & 0xF0) | (period >> 8)));
        out.push_back(uint8_t(period & 0xFF));
        out.push_back(uint8_t(((c.sample & 0x0F) << 4) | (c.effect & 0x0F)));
        out.push_back(uint8_t(c.param));
      }
  // Data carries no separators; readers split it by the header lengths, so both loops must keep
  // the same order.
  for (const Sample& s : m.samples)
    for (int8_t v : s.data) out.push_back(uint8_t(v));
  return out;
}

}  // namespace mod
