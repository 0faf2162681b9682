// libFuzzer target for the picture files and the image blocks they hold.
// Built with address and undefined-behaviour sanitizers.
//
// Input: bytes 0-1 and 2-3 are a position (signed, low byte first), byte 4
// picks what the rest is:
//   0 mod 4: dorvex.tek. A file the loader must accept (eleven records, each
//         header within its record) is loaded, and every picture is put at the
//         position. A file of full length with a header that claims more than
//         its record must be refused: loaded in a child process, which must
//         end with run-time error 100.
//   2 mod 4: dorvex.log, the same way; a file that loads plays the whole title
//         animation, a key waiting from the start.
//   odd:  one image block of exactly that many bytes on the heap, put at the
//         position, then grabbed back into a block of the same size.
// Every block that is drawn must show what the block's planes say, clipped to
// the screen, and nothing may be touched outside the block or the screen.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game/graphics/pictures.h"
#include "pc/graph.h"
#include "pc/image_block.h"
#include "pc/key_buffer.h"
#include "pc/program.h"
#include "pc/screen.h"
#include "tools/fuzz/fuzz_support.h"

namespace {
constexpr int BankPictures = 11;
constexpr unsigned BankRecord = 7206;
constexpr int TitlePictures = 21;
constexpr unsigned TitleRecord = 5206;

int Int16(const uint8_t* p) { return int16_t(p[0] | (p[1] << 8)); }

// The header's claim fits the bytes there are.
bool Fits(const uint8_t* block, size_t size) {
  if (size < 4) return false;
  const int w = (block[0] | (block[1] << 8)) + 1, h = (block[2] | (block[3] << 8)) + 1;
  return ImageBlockSize(w, h) <= size;
}

// The colour of picture pixel (px, py) read straight from the planes.
int PlanePixel(const uint8_t* block, int w, int px, int py) {
  const int B = (w - 1) / 8 + 1;
  const uint8_t* row = block + 4 + size_t(py) * 4 * B;
  int c = 0;
  for (int plane = 0; plane < 4; ++plane)
    if (row[(3 - plane) * B + px / 8] & (0x80 >> (px % 8))) c |= 1 << plane;
  return c;
}

// Puts the block at (x, y) on a screen of colour 15 and compares every pixel:
// inside the block's on-screen part its colour, elsewhere 15. A block that
// crosses the right edge, or claims more than it holds, draws nothing.
void PutAndCompare(const ImageBlock& block, int x, int y) {
  SetFillStyle(SolidFill, 15);
  Bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
  PutImage(x, y, block, CopyPut);
  const bool fits = Fits(block.data(), block.size());
  const int w = fits ? (block[0] | (block[1] << 8)) + 1 : 0;
  const int h = fits ? (block[2] | (block[3] << 8)) + 1 : 0;
  const bool drawn = fits && x + w <= ScreenWidth;
  static const std::vector<uint8_t> background(ScreenWidth, 15);
  const uint8_t* screen = ScreenPixels();
  for (int sy = 0; sy < ScreenHeight; ++sy) {
    const uint8_t* row = screen + sy * ScreenWidth;
    if (!drawn || sy < y || sy >= y + h) {
      Check(std::memcmp(row, background.data(), ScreenWidth) == 0, "drawn outside the block");
      continue;
    }
    const int left = std::max(x, 0), right = std::max(std::min(x + w, ScreenWidth), left);
    Check(std::memcmp(row, background.data(), left) == 0 &&
              std::memcmp(row + right, background.data(), ScreenWidth - right) == 0,
          "drawn beside the block");
    for (int sx = left; sx < right; ++sx)
      Check(row[sx] == PlanePixel(block.data(), w, sx - x, sy - y), "screen differs from the block");
  }
}

// Grabs a rectangle into a block of the given size: written only when it fits,
// and then it decodes to what the screen shows.
void GrabAndCompare(size_t size, int x1, int y1, int x2, int y2) {
  ImageBlock block(size, 0xA5);
  GetImage(x1, y1, x2, y2, block);
  const int w = std::abs(x2 - x1) + 1, h = std::abs(y2 - y1) + 1;
  if (ImageBlockSize(w, h) > size) {
    for (uint8_t b : block) Check(b == 0xA5, "a block too small was written");
    return;
  }
  int dw = 0, dh = 0;
  std::vector<uint8_t> pixels;
  Check(DecodeImageBlock(block.data(), size, dw, dh, pixels) && dw == w && dh == h, "grabbed size");
  const int left = std::min(x1, x2), top = std::min(y1, y2);
  const uint8_t* screen = ScreenPixels();
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      const int sx = left + px, sy = top + py;
      const bool on = sx >= 0 && sy >= 0 && sx < ScreenWidth && sy < ScreenHeight;
      Check(pixels[size_t(py) * w + px] == (on ? screen[sy * ScreenWidth + sx] : 0), "grabbed pixel");
    }
}

// A picture file the loader must accept: every record there, each header within its record.
bool Loads(const uint8_t* file, size_t size, int count, unsigned record) {
  if (size < count * record) return false;
  for (int i = 0; i < count; ++i)
    if (!Fits(file + i * record, record)) return false;
  return true;
}

// Full length, so only a header can make the loader refuse the file.
bool FullLength(size_t size, int count, unsigned record) { return size >= count * record; }

// Loads the file in a child: the refusal ends the program with error 100.
void CheckRefused(void (*load)()) {
  const pid_t child = fork();
  Check(child >= 0, "cannot fork");
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    try {
      load();
    } catch (const ProgramHalted& halted) {  // the program's end, as main would have it
      _exit(halted.code);
    }
    _exit(0);
  }
  int status = 0;
  Check(waitpid(child, &status, 0) == child, "lost the child");
  Check(WIFEXITED(status) && WEXITSTATUS(status) == 100, "a picture claiming more than its record was not refused");
}

void LoadTitle() {
  PushKeystroke(' ', 57);  // ends the animation after its first cycle
  PlayIntro();
  ClearKeyboard();
}

void WriteFile(const char* name, const uint8_t* bytes, size_t size) {
  EnterFuzzScratch();
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzScratch();
  InitGraph();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int x = Int16(data), y = Int16(data + 2);
  const uint8_t* rest = data + 5;
  const size_t restSize = size - 5;
  if (data[4] & 1) {
    const ImageBlock block(rest, rest + restSize);  // exactly its bytes: a read past them trips ASan
    PutAndCompare(block, x, y);
    GrabAndCompare(restSize, x, y, x + (data[4] >> 1) * 5 - 40, y + int(restSize % 97) - 48);
    return 0;
  }
  const bool title = (data[4] & 3) == 2;
  const int count = title ? TitlePictures : BankPictures;
  const unsigned record = title ? TitleRecord : BankRecord;
  if (!FullLength(restSize, count, record)) return 0;  // a short file: the unit tests
  WriteFile(title ? "dorvex.log" : "dorvex.tek", rest, restSize);
  const bool loads = Loads(rest, restSize, count, record);
  if (!loads) CheckRefused(title ? LoadTitle : LoadPictures);
  if (loads && title) LoadTitle();
  if (loads && !title) LoadPictures();
  LeaveFuzzScratch();
  if (title) InitGraph();  // the title closes the graphics
  if (title || !loads) return 0;
  for (int i = 1; i <= BankPictures; ++i) {
    Check(PictureBank[i].size() == BankRecord &&
              std::memcmp(PictureBank[i].data(), rest + (i - 1) * BankRecord, BankRecord) == 0,
          "picture as read");
    PutAndCompare(PictureBank[i], x, y);
  }
  return 0;
}
