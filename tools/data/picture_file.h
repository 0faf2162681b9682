// Reads a picture file back into colour numbers (for the sheets and the icon).
#pragma once
#include <string>
#include <vector>

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> pixels;  // colour numbers, row by row
};

// Every block of the file, in order; empty if it cannot be read or a block is broken.
std::vector<Picture> ReadPictureFile(const std::string& path, int w, int h);
