// Writes an 8-bit RGB PNG.
#pragma once
#include <cstdint>
#include <string>

bool WritePng(const std::string& path, int w, int h, const uint8_t* rgb);
