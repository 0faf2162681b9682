// Builds small 4-channel MOD modules for the audio tests: one looped square
// wave sample, notes placed by position, row and channel.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ModNote {
  int pattern, row, channel;
  uint16_t period;    // Amiga period; 0 for no note
  uint8_t effect = 0, param = 0;
};

// A module whose order table is `order` (pattern numbers) with the restart
// byte `restart`; sample 1 is a looped square wave of `cycle` bytes at full volume.
inline std::vector<uint8_t> BuildMod(const std::vector<uint8_t>& order, uint8_t restart,
                                     const std::vector<ModNote>& notes, int cycle = 32) {
  std::vector<uint8_t> m(20, 0);  // title
  auto word = [&m](unsigned v) {
    m.push_back(uint8_t(v >> 8));
    m.push_back(uint8_t(v));
  };
  for (int s = 1; s <= 31; ++s) {
    for (int i = 0; i < 22; ++i) m.push_back(0);
    word(s == 1 ? cycle / 2 : 0);  // length in words
    m.push_back(0);                // finetune
    m.push_back(s == 1 ? 64 : 0);  // volume
    word(0);                       // repeat start
    word(s == 1 ? cycle / 2 : 1);  // repeat length
  }
  m.push_back(uint8_t(order.size()));
  m.push_back(restart);
  int patterns = 0;
  for (int i = 0; i < 128; ++i) {
    uint8_t p = i < int(order.size()) ? order[i] : 0;
    m.push_back(p);
    if (p + 1 > patterns) patterns = p + 1;
  }
  for (char c : std::string("M.K.")) m.push_back(uint8_t(c));
  size_t base = m.size();
  m.resize(base + size_t(patterns) * 64 * 4 * 4, 0);
  for (const ModNote& n : notes) {
    uint8_t* cell = &m[base + ((size_t(n.pattern) * 64 + n.row) * 4 + n.channel) * 4];
    uint8_t sample = n.period ? 1 : 0;
    cell[0] = uint8_t((sample & 0xF0) | (n.period >> 8));
    cell[1] = uint8_t(n.period);
    cell[2] = uint8_t(((sample & 0x0F) << 4) | n.effect);
    cell[3] = n.param;
  }
  for (int i = 0; i < cycle; ++i) m.push_back(i < cycle / 2 ? 100 : uint8_t(-100));
  return m;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  return std::fclose(fp) == 0 && ok;
}
