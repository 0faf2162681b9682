// The 16-colour image block: w-1 and h-1 as little-endian 16-bit words, then
// per pixel row four plane rows (plane 3, 2, 1, 0) of (w-1)/8+1 bytes, most
// significant bit leftmost, then two trailing bytes. GetImage produces it,
// PutImage consumes it, and the picture files are sequences of it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

std::size_t ImageBlockSize(int w, int h);  // 6 + 4*h*((w-1)/8+1)

// pixels: w*h colour numbers (0..15), row by row. Bits past the last column are 0.
std::vector<uint8_t> EncodeImageBlock(int w, int h, const uint8_t* pixels);

// Reads a block back into colour numbers; false if the block is shorter than its
// header says. w and h are taken from the header.
bool DecodeImageBlock(const uint8_t* block, std::size_t size, int& w, int& h,
                      std::vector<uint8_t>& pixels);
