// Writes dorvex.mod, the background music: a 4-channel module with
// synthesised instruments and our own tune.
#include <cstdio>
#include <exception>
#include <string>

#include "music_score.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_music OUTPUT_FILE\n");
    return 2;
  }
  try {
    std::vector<uint8_t> bytes = mod::Encode(music::MakeSong());
    std::FILE* fp = std::fopen(argv[1], "wb");
    if (!fp || std::fwrite(bytes.data(), 1, bytes.size(), fp) != bytes.size() || std::fclose(fp) != 0) {
      std::perror(argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_music: %s\n", e.what());
    return 1;
  }
  return 0;
}
