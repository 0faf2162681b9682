// The picture files: the picture bank of the play screen and the title animation.
#pragma once
#include <cstdint>
#include <vector>

using PictureBlock = std::vector<uint8_t>;  // an image block as GetImage makes it

extern PictureBlock PictureBank[12];    // slots 1..11, 120 x 120, from dorvex.tek
extern PictureBlock IntroPictures[22];  // slots 1..21, 100 x 100, from dorvex.log
extern const uint8_t IntroPalette[16][3];

void LoadPictures();
void PlayIntro();
