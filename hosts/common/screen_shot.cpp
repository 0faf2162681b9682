#include "hosts/common/screen_shot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hosts/common/frame_composer.h"
#include "hosts/common/png_write.h"
#include "pc/program.h"

namespace {
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// While the graphics are closed the shot shows the text screen. A raw dump
// holds the screen's colour numbers and the DAC, as the program left them.
bool WriteShot(std::FILE* fp, bool png) {
  const ShownScreen shown = CurrentShownScreen();
  const int n = ScreenWidth * ScreenHeight;
  if (png) {  // what the player sees: the clear view when it is on
    const std::vector<uint32_t> frame = ComposeScreen();  // bytes R, G, B, A
    std::vector<uint8_t> rgb(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
      rgb[3 * i] = uint8_t(frame[i]);
      rgb[3 * i + 1] = uint8_t(frame[i] >> 8);
      rgb[3 * i + 2] = uint8_t(frame[i] >> 16);
    }
    return WritePng(fp, ScreenWidth, ScreenHeight, rgb.data());
  }
  bool ok = std::fwrite(shown.pixels, 1, n, fp) == size_t(n);
  for (const DacColour& d : shown.colours) {
    uint8_t rgb[3] = {d.r, d.g, d.b};
    ok = ok && std::fwrite(rgb, 1, 3, fp) == 3;
  }
  return std::fclose(fp) == 0 && ok;
}
}  // namespace

bool WriteScreenShot(const std::string& file) {
  std::FILE* fp = std::fopen(file.c_str(), "wb");
  return fp && WriteShot(fp, EndsWith(file, ".png"));
}

void TakeScriptShot(const std::string& file) {
  const int fd =
      open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == EEXIST || errno == ELOOP)) {
    std::fprintf(stderr, "screenshot %s: there is already an entry of that name; a shot never "
                 "writes over one\n", file.c_str());
    Halt(98);
  }
  std::FILE* fp = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (!fp || !WriteShot(fp, EndsWith(file, ".png"))) {
    std::fprintf(stderr, "cannot write screenshot %s: %s\n", file.c_str(), std::strerror(errno));
    if (!fp && fd >= 0) close(fd);
  }
}
