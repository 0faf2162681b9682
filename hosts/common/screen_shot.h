// Screenshots of the emulated screen: PNG (through the DAC) or a raw dump of
// 307,200 colour numbers followed by the 48 bytes of 6-bit red, green, blue
// that colours 0..15 show.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

bool WriteScreenShot(const std::string& file);

// The whole screen as it shows now, as bytes R, G, B, A: composed as a
// FrameComposer would (the clear view included when it is on), without
// touching the changed tiles.
std::vector<uint32_t> ComposeScreen();
