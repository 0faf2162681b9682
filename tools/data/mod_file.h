// A 4-channel ProTracker module ("M.K."): 31 sample slots, 64-row patterns,
// 8-bit signed samples, big-endian lengths in words.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mod {

constexpr int Channels = 4;
constexpr int Rows = 64;

struct Sample {
  std::string name;             // up to 22 characters
  std::vector<int8_t> data;     // even length, at most 131070 bytes
  int8_t finetune = 0;          // -8..7, eighths of a semitone
  uint8_t volume = 64;          // 0..64
  uint32_t loopStart = 0;       // bytes, even
  uint32_t loopLength = 0;      // bytes, even; 0 = plays once
};

struct Cell {
  int note = 0;        // 0 = none, else 1 + semitones above C-1 (C-1 = 1 .. B-3 = 36)
  int sample = 0;      // 0 = none, 1..31
  int effect = 0;      // 0..15
  int param = 0;       // 0..255
};

using Pattern = std::array<std::array<Cell, Channels>, Rows>;

struct Module {
  std::string title;            // up to 20 characters
  std::vector<Sample> samples;  // at most 31
  std::vector<Pattern> patterns;
  std::vector<uint8_t> order;   // pattern numbers, 1..128 positions
};

// Note number for a name such as "C-1", "F#2", "B-3" (tracker octaves 1..3).
int Note(const std::string& name);
// Amiga period of a note number (finetune 0).
int Period(int note);

// The module as a file image. Notes outside C-1..B-3 or bad sizes throw.
std::vector<uint8_t> Encode(const Module& m);

}  // namespace mod
