// Writes an 8-bit RGB PNG.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

bool WritePng(const std::string& path, int w, int h, const uint8_t* rgb);
// The same to a file already open (closed after, true when all went down).
bool WritePng(std::FILE* fp, int w, int h, const uint8_t* rgb);
