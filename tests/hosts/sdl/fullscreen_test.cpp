// Fullscreen on a bare X server (Xvfb, no window manager): the whole screen
// shows the picture whole, centred, at the largest whole scale, and back in
// the window every pixel is the scaled frame again; on a laptop's screen,
// where no whole scale comes near, the picture fills its height and stays sharp;
// and F12 switches the clear view of the floor in the window at once.
#ifdef DORVEX_TEST_X11
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include "support/xvfb_server.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
constexpr int ScreenW = 2000, ScreenH = 1500;  // fullscreen: scale 3, 1920 x 1440 at (40, 30)
constexpr int LaptopW = 1366, LaptopH = 768;   // fullscreen: fitted, 1024 x 768 at (171, 0)

// The colour numbers and the 16 colours of a raw shot, as 24-bit pixels.
std::vector<uint32_t> ReadFrame(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() != 640 * 480 + 48) return {};
  uint32_t colour[16];
  for (int c = 0; c < 16; ++c) {
    auto v = [&](int i) { return uint32_t((b[640 * 480 + 3 * c + i] * 255 + 31) / 63); };
    colour[c] = v(0) << 16 | v(1) << 8 | v(2);
  }
  std::vector<uint32_t> frame(640 * 480);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = colour[b[i] & 15];
  return frame;
}

class BareX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (XvfbServer::Find().empty()) GTEST_SKIP() << "no Xvfb";
    server_ = std::make_unique<XvfbServer>(screenW_, screenH_);
    x_ = server_->x();
    display_ = server_->display();
    ASSERT_NE(x_, nullptr) << "no X server";
    // An image asked of a window that is not shown yet is an error to wait out, not the end.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }

  void TearDown() override {
    if (game_ > 0) {
      kill(game_, SIGTERM);
      waitpid(game_, nullptr, 0);
    }
    server_.reset();
  }

  // The game in its main menu without the idle animation: a still picture.
  void StartGame(const char* scale = "2", const char* keys = "Space 0 A n n Enter y Enter shot:menu.dump") {
    std::ofstream(dir_ / "keys.txt") << keys << "\n";
    game_ = fork();
    if (game_ == 0) {
      if (chdir(dir_.string().c_str()) != 0) _exit(127);
      setenv("DISPLAY", display_.c_str(), 1);
      setenv("DORVEX_SCALE", scale, 1);
      setenv("DORVEX_SEED", "1", 1);
      setenv("DORVEX_KEYS", "keys.txt", 1);
      unsetenv("DORVEX_HEADLESS");
      unsetenv("SDL_VIDEODRIVER");
      unsetenv("SDL_VIDEO_X11_WMCLASS");
      if (!freopen("/dev/null", "w", stdout) || !freopen("err.txt", "w", stderr)) _exit(127);
      execl(DORVEX_BINARY, "dorvex", "e", static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // Waits up to 10 s for the game's raw dump of that name and keeps it in frame_.
  bool WaitForDump(const char* name) {
    for (int tries = 0; tries < 200 && frame_.empty(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      frame_ = ReadFrame((dir_ / name).string());
    }
    return !frame_.empty();
  }
  Window FindWindow() {
    for (int tries = 0; tries < 200; ++tries) {
      Window root, parent, *children = nullptr;
      unsigned n = 0;
      XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &n);
      Window found = 0;
      for (unsigned i = 0; i < n && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(x_, children[i], &name) && name && std::strcmp(name, "DORVEX") == 0 &&
            XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable)
          found = children[i];
        if (name) XFree(name);
      }
      if (children) XFree(children);
      if (found) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

  // Pixels of a drawable that differ from the frame at `scale` with its
  // corner at (ox, oy) and black around it; waits up to 5 s for none.
  long Mismatches(Drawable d, int w, int h, int scale, int ox, int oy, std::string& first) {
    long bad = 0;
    for (int tries = 0; tries < 50; ++tries) {
      XImage* image = XGetImage(x_, d, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
      if (!image) return -1;
      bad = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int fx = (x - ox) / scale, fy = (y - oy) / scale;
          const bool inside = x >= ox && y >= oy && fx < 640 && fy < 480;
          const uint32_t want = inside ? frame_[size_t(fy) * 640 + size_t(fx)] : 0;
          const uint32_t got = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
          if (got != want && bad++ == 0)
            first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(got) + " not " +
                    std::to_string(want);
        }
      XDestroyImage(image);
      if (bad == 0) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return bad;
  }

  // Pixels of the screen that are not the frame fitted to w x h at (ox, oy),
  // sharp: a screen pixel inside one game pixel is that pixel, one across an
  // edge between game pixels lies between their colours, black around the
  // picture. Counts the blended pixels too; waits up to 5 s for no mismatch.
  long Unsharp(int ox, int oy, int w, int h, long& blended, std::string& first) {
    long bad = 0;
    for (int tries = 0; tries < 50; ++tries) {
      XImage* image = XGetImage(x_, DefaultRootWindow(x_), 0, 0, unsigned(screenW_), unsigned(screenH_), AllPlanes,
                                ZPixmap);
      if (!image) return -1;
      bad = blended = 0;
      for (int y = 0; y < screenH_; ++y)
        for (int x = 0; x < screenW_; ++x) {
          const uint32_t got = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
          const bool inside = x >= ox && y >= oy && x < ox + w && y < oy + h;
          // The game pixels this screen pixel covers: columns gx0..gx1, rows gy0..gy1.
          const int gx0 = (x - ox) * 640 / w, gx1 = ((x - ox + 1) * 640 - 1) / w;
          const int gy0 = (y - oy) * 480 / h, gy1 = ((y - oy + 1) * 480 - 1) / h;
          bool ok = !inside ? got == 0 : true;
          if (inside) {
            for (int shift : {0, 8, 16}) {
              int lo = 255, hi = 0;
              for (int gy = gy0; gy <= gy1; ++gy)
                for (int gx = gx0; gx <= gx1; ++gx) {
                  const int v = int(frame_[size_t(gy) * 640 + size_t(gx)] >> shift & 0xFF);
                  lo = std::min(lo, v), hi = std::max(hi, v);
                }
              const int v = int(got >> shift & 0xFF);
              ok = ok && v >= lo && v <= hi && (gx0 != gx1 || gy0 != gy1 || v == lo);
            }
            blended += gx0 != gx1 || gy0 != gy1 ? got != frame_[size_t(gy0) * 640 + size_t(gx0)] : 0;
          }
          if (!ok && bad++ == 0)
            first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(got);
        }
      XDestroyImage(image);
      if (bad == 0) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return bad;
  }

  std::string Title(Window w) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(x_, w, &name) && name) title = name;
    if (name) XFree(name);
    return title;
  }

  void Press(Window w, KeySym key) {
    XSetInputFocus(x_, w, RevertToPointerRoot, CurrentTime);
    const KeyCode code = XKeysymToKeycode(x_, key);
    XTestFakeKeyEvent(x_, code, True, CurrentTime);
    XTestFakeKeyEvent(x_, code, False, CurrentTime);
    XSync(x_, False);
  }

  void AltEnter(Window w) {
    XSetInputFocus(x_, w, RevertToPointerRoot, CurrentTime);
    const KeyCode alt = XKeysymToKeycode(x_, XK_Alt_L), enter = XKeysymToKeycode(x_, XK_Return);
    XTestFakeKeyEvent(x_, alt, True, CurrentTime);
    XTestFakeKeyEvent(x_, enter, True, CurrentTime);
    XTestFakeKeyEvent(x_, enter, False, CurrentTime);
    XTestFakeKeyEvent(x_, alt, False, CurrentTime);
    XSync(x_, False);
  }

  struct Place {
    int x, y, w, h;
  };
  Place PlaceOf(Window w) {
    XWindowAttributes a;
    XGetWindowAttributes(x_, w, &a);
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(x_, w, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
  }

  int screenW_ = ScreenW, screenH_ = ScreenH;
  ScratchDir dir_{"fullscreen"};
  std::string display_;
  std::unique_ptr<XvfbServer> server_;
  Display* x_ = nullptr;
  pid_t game_ = -1;
  std::vector<uint32_t> frame_;
};

TEST_F(BareX, AltEnterFillsTheScreenAtAWholeScaleAndComesBackToTheScaledFrame) {
  StartGame();
  const Window w = FindWindow();
  ASSERT_NE(w, 0u) << "no window";
  ASSERT_TRUE(WaitForDump("menu.dump")) << "the game did not reach its menu";
  std::string first;
  const Place windowed = PlaceOf(w);
  EXPECT_EQ(windowed.w, 1280);
  EXPECT_EQ(windowed.h, 960);
  EXPECT_EQ(Mismatches(w, 1280, 960, 2, 0, 0, first), 0) << "before fullscreen, first at " << first;

  AltEnter(w);
  EXPECT_EQ(Mismatches(DefaultRootWindow(x_), ScreenW, ScreenH, 3, 40, 30, first), 0)
      << "fullscreen, first at " << first;
  const Place full = PlaceOf(w);
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  EXPECT_EQ(full.w, ScreenW);
  EXPECT_EQ(full.h, ScreenH);

  AltEnter(w);
  EXPECT_EQ(Mismatches(w, 1280, 960, 2, 0, 0, first), 0) << "back in the window, first at " << first;
  const Place back = PlaceOf(w);
  EXPECT_EQ(back.x, windowed.x);
  EXPECT_EQ(back.y, windowed.y);
  EXPECT_EQ(back.w, 1280);
  EXPECT_EQ(back.h, 960);
}

// F12 on a fresh floor: the title says so and the floor's numbers and figure
// change at once, nothing outside the floor does; F12 again and the window is
// the plain frame again, pixel for pixel.
TEST_F(BareX, F12SwitchesTheClearViewOnTheFloorAndBack) {
  StartGame("1", "Space 0 A n n Enter y Enter 1 wait:1500 shot:floor.dump");
  const Window w = FindWindow();
  ASSERT_NE(w, 0u) << "no window";
  ASSERT_TRUE(WaitForDump("floor.dump")) << "the game did not reach the floor";
  std::string first;
  ASSERT_EQ(Mismatches(w, 640, 480, 1, 0, 0, first), 0) << "plain, first at " << first;

  Press(w, XK_F12);
  constexpr long Numbers = 16 * 40;  // at least, for the 16 tiles' numbers
  long changed = -1, outside = -1;
  for (int tries = 0; tries < 50 && changed <= Numbers; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XImage* image = XGetImage(x_, w, 0, 0, 640, 480, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    changed = outside = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool differs = (uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF) != frame_[size_t(y) * 640 + size_t(x)];
        const bool floor = x >= 16 && y >= 16 && x < 16 + 4 * 112 && y < 16 + 4 * 112;
        (floor ? changed : outside) += differs;
      }
    XDestroyImage(image);
  }
  EXPECT_GT(changed, Numbers) << "the numbers and the figure shown otherwise";
  EXPECT_EQ(outside, 0) << "nothing outside the floor changes";
  EXPECT_EQ(Title(w), "DORVEX - clear view (F12)");

  Press(w, XK_F12);
  EXPECT_EQ(Mismatches(w, 640, 480, 1, 0, 0, first), 0) << "plain again, first at " << first;
  EXPECT_EQ(Title(w), "DORVEX");
}

class BareLaptopX : public BareX {
 protected:
  BareLaptopX() { screenW_ = LaptopW, screenH_ = LaptopH; }
};

TEST_F(BareLaptopX, FullscreenFitsThePictureToTheScreensHeightWithSharpEdges) {
  StartGame("1");
  const Window w = FindWindow();
  ASSERT_NE(w, 0u) << "no window";
  ASSERT_TRUE(WaitForDump("menu.dump")) << "the game did not reach its menu";
  std::string first;
  EXPECT_EQ(Mismatches(w, 640, 480, 1, 0, 0, first), 0) << "before fullscreen, first at " << first;
  AltEnter(w);
  long blended = 0;
  EXPECT_EQ(Unsharp(171, 0, 1024, 768, blended, first), 0) << "fullscreen, first at " << first;
  // At 1.6 screen pixels a game pixel, about one column in three and one row in
  // three blend an edge (where the neighbours differ).
  EXPECT_GT(blended, 1024 * 768 / 20) << "resampled, not a whole scale";
}

// Another program destroys the window (xdotool windowclose does): the game
// ends as when the window is closed, not with an X error report.
TEST_F(BareX, AWindowDestroyedFromOutsideEndsTheRunLikeAClosedOne) {
  StartGame();
  const Window w = FindWindow();
  ASSERT_NE(w, 0u) << "no window";
  ASSERT_TRUE(WaitForDump("menu.dump")) << "the game did not reach its menu";
  XDestroyWindow(x_, w);
  XSync(x_, False);
  int status = 0;
  bool ended = false;
  for (int tries = 0; tries < 400 && !ended; ++tries) {
    ended = waitpid(game_, &status, WNOHANG) == game_;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(ended) << "the game did not end within 20 s";
  game_ = -1;
  std::ifstream in(dir_ / "err.txt");
  const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ": " << err;
  EXPECT_EQ(err.find("X Error"), std::string::npos) << err;
  EXPECT_EQ(err.find("terminate"), std::string::npos) << err;
}

// The desktop ties the window to its entry by the window's class: both the
// instance and the class name are the entry's id, which its StartupWMClass names too.
TEST_F(BareX, TheWindowsClassIsTheDesktopEntrysId) {
  const std::string entry = "org.dorvex.Dorvex";
  std::ifstream in(std::string(DORVEX_SOURCE_DIR) + "/package/" + entry + ".desktop.in");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\nStartupWMClass=" + entry + "\n"), std::string::npos) << text;

  StartGame();
  const Window w = FindWindow();
  ASSERT_NE(w, 0u) << "no window";
  XClassHint hint{};
  ASSERT_NE(XGetClassHint(x_, w, &hint), 0);
  EXPECT_STREQ(hint.res_name, entry.c_str());
  EXPECT_STREQ(hint.res_class, entry.c_str());
  XFree(hint.res_name);
  XFree(hint.res_class);
}
}  // namespace
#endif
