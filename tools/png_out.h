// Writes 8-bit RGBA pictures as PNG files (preview sheets and the icon).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// rgba: w*h*4 bytes, row by row. False if the file could not be written.
bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);
