// One 23-byte record of the player file, as the game writes it.
#pragma once
#include <cstdint>
#include <string>

// Length 16, the name padded with blanks, games, level and best score (16-bit, low byte first).
inline std::string PlayerRecord(const std::string& name, int16_t games, int16_t level, int16_t hi) {
  std::string r(1, char(16));
  std::string padded = name;
  padded.resize(16, ' ');
  r += padded;
  for (int16_t v : {games, level, hi}) {
    r += char(uint16_t(v) & 0xFF);
    r += char(uint16_t(v) >> 8);
  }
  return r;
}
