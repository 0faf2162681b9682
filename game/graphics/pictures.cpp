// The picture files: the eleven pictures of the play screen's picture window,
// and the title animation, which tiles the screen with picture 21 and plays
// pictures 1..20 on one cell after another until a key is waiting.
#include "game/graphics/pictures.h"

#include <string>

#include "game/graphics/palette.h"
#include "files/files.h"
#include "pc/graph.h"
#include "pc/image_block.h"
#include "pc/keyboard.h"
#include "pc/random.h"

PictureBlock PictureBank[12];
PictureBlock IntroPictures[22];

const uint8_t IntroPalette[16][3] = {
    {0, 0, 0},     {0, 0, 0},     {0, 0, 0},     {0, 0, 0},     {63, 46, 38},  {46, 7, 28},
    {16, 16, 48},  {18, 20, 50},  {20, 24, 52},  {22, 28, 54},  {24, 32, 56},  {26, 36, 58},
    {28, 40, 60},  {30, 44, 62},  {32, 48, 63},  {63, 63, 63},
};

namespace {

constexpr unsigned BankBlockSize = 7206;  // ImageSize of 120 x 120

// The partial cells at the screen's edges: a block grabbed around a drawn
// copy of the tile, put wholly inside the screen (a block crossing the right
// edge would not be drawn at all).
struct EdgeCopy {
  int x1, y1, x2, y2;  // grab corners
  int x, y;            // first place to put it
  int dx, dy, count;   // further places
};
const EdgeCopy EdgeCopies[] = {
    {230, 260, 329, 359, 0, 0, 0, 0, 1},     {170, 260, 269, 359, 540, 0, 0, 0, 1},
    {230, 140, 329, 239, 0, 380, 0, 0, 1},   {170, 140, 269, 239, 540, 380, 0, 0, 1},
    {200, 260, 299, 359, 70, 0, 100, 0, 5},  {200, 140, 299, 239, 70, 380, 100, 0, 5},
    {230, 200, 329, 299, 0, 40, 0, 100, 4},  {170, 200, 269, 299, 540, 40, 0, 100, 4},
};

// A record whose header claims a picture larger than the record holds is
// refused as a record that comes short would be.
void CheckPictureHeader(const DosFile& f, const PictureBlock& block, int number) {
  const int w = (block[0] | (block[1] << 8)) + 1;
  const int h = (block[2] | (block[3] << 8)) + 1;
  if (ImageBlockSize(w, h) <= block.size()) return;
  FileError(f, 100,
            "picture " + std::to_string(number) + " claims " + std::to_string(w) + " x " +
                std::to_string(h) + " pixels, more than its record of " +
                std::to_string(block.size()) + " bytes holds");
}

// Reads records 1..count of a picture file into slots 1..count, each block
// taken as its record is read.
void ReadPictureFile(const char* name, unsigned blockSize, PictureBlock* slots, int count,
                     const char* where) {
  DosFile f;
  OpenRead(f, name, blockSize, where, FileHome::DataFile);
  for (int i = 1; i <= count; ++i) {
    slots[i].assign(blockSize, 0);
    ReadRecord(f, slots[i].data());
    CheckPictureHeader(f, slots[i], i);
  }
  Close(f);
}

void TileScreen(PictureBlock& scratch) {
  PutImage(200, 200, IntroPictures[21], CopyPut);
  for (const EdgeCopy& e : EdgeCopies) {
    GetImage(e.x1, e.y1, e.x2, e.y2, scratch);
    for (int k = 0; k < e.count; ++k) PutImage(e.x + k * e.dx, e.y + k * e.dy, scratch, CopyPut);
  }
  for (int j = 0; j <= 3; ++j)
    for (int i = 0; i <= 4; ++i) PutImage(70 + 100 * i, 40 + 100 * j, IntroPictures[21], CopyPut);
}

// The title colours at k/steps of their intensity, one frame per retrace.
void ShowIntroFrame(int k, int steps) {
  for (int c = 0; c < 16; ++c)
    SetDacRegister(DacMap[c], uint8_t(IntroPalette[c][0] * k / steps),
                   uint8_t(IntroPalette[c][1] * k / steps), uint8_t(IntroPalette[c][2] * k / steps));
  WaitVerticalRetrace();
}

// Plays pictures up and down on one cell, jumping to a random cell each time
// the sequence turns at 21, until a key waits; then finishes the cycle so the
// last cell rests on picture 20.
void Animate() {
  int p = 1, d = 1, x = 270, y = 340;
  auto step = [&] {
    PutImage(x, y, IntroPictures[p], CopyPut);
    WaitVerticalRetrace();
    p += d;
    if (p == 1 || p == 21) d = -d;
  };
  do {
    step();
    if (p == 20 && d == -1) {
      x = 70 + 100 * Random(5);
      y = 40 + 100 * Random(3);
    }
  } while (!KeyPressed());
  do step();
  while (p != 21);
}

}  // namespace

void LoadPictures() { ReadPictureFile("dorvex.tek", BankBlockSize, PictureBank, 11, "LoadPictures"); }

void PlayIntro() {
  StartGraphics();
  for (int c = 0; c < 16; ++c) SetDacRegister(DacMap[c], 0, 0, 0);
  const unsigned blockSize = ImageSize(0, 0, 99, 99);
  ReadPictureFile("dorvex.log", blockSize, IntroPictures, 21, "PlayIntro");
  PictureBlock scratch(blockSize, 0);
  TileScreen(scratch);
  for (int k = 0; k <= 63; ++k) ShowIntroFrame(k, 63);
  Animate();
  for (int k = 31; k >= 0; --k) ShowIntroFrame(k, 31);
  CloseGraph();
  // The pictures are needed no more.
  for (PictureBlock& b : IntroPictures) PictureBlock().swap(b);
}
