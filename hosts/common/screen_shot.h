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

// A shot a key script or a recording asks for (a plain name, checked when the
// script was read): made as a new file, never through a link, never over an
// entry that is there (a file, a FIFO, a device), which ends the run with 98.
// Any other failure is one line on standard error and the run goes on.
void TakeScriptShot(const std::string& file);
