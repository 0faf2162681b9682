// The window's wait for its next event, on an X server of its own: an event
// ends the wait at once wherever it stands (in SDL's queue, already read from
// the connection, or still to come), and with none the wait lasts its timeout.
#ifdef DORVEX_TEST_X11
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "hosts/sdl/event_wait.h"

// Last: Xlib's macros would clash with the headers above.
#include "support/xvfb_server.h"

namespace {
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

class WindowWait : public ::testing::Test {
 protected:
  void SetUp() override {
    if (XvfbServer::Find().empty()) GTEST_SKIP() << "no Xvfb";
    server_ = std::make_unique<XvfbServer>(320, 240);
    ASSERT_NE(server_->x(), nullptr) << "no X server";
    setenv("DISPLAY", server_->display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    for (const char* im : {"SDL_IM_MODULE", "GTK_IM_MODULE", "QT_IM_MODULE", "XMODIFIERS"}) unsetenv(im);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("wait", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
    xwindow_ = info.info.x11.window;
    wait_.Open(window_);
    // What the window's opening sent (map, expose, focus) read and gone.
    for (const auto start = Clock::now(); MsSince(start) < 300;) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void TearDown() override {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // An event for the window from another client (as a key comes from the server).
  void SendFromOutside() {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xwindow_;
    e.xclient.message_type = XInternAtom(server_->x(), "DORVEX_TEST", False);
    e.xclient.format = 32;
    XSendEvent(server_->x(), xwindow_, False, NoEventMask, &e);
    XSync(server_->x(), False);
  }

  std::unique_ptr<XvfbServer> server_;
  SDL_Window* window_ = nullptr;
  unsigned long xwindow_ = 0;
  EventWait wait_;
};

constexpr int LongMs = 3000;  // what a missed event would cost; anything shorter is "at once"

// The event reached the window's connection before the wait began, unread by
// anyone: the flush inside the wait reads it into the X library's queue, and
// a poll of the connection alone would then sleep to the end.
TEST_F(WindowWait, AnEventThatCameBeforeTheWaitEndsItAtOnce) {
  SendFromOutside();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto start = Clock::now();
  EXPECT_TRUE(wait_.Wait(LongMs));
  EXPECT_LT(MsSince(start), LongMs / 2);
}

TEST_F(WindowWait, AnEventDuringTheWaitEndsIt) {
  std::thread outside([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    SendFromOutside();
  });
  const auto start = Clock::now();
  const bool woken = wait_.Wait(LongMs);
  const double waited = MsSince(start);
  outside.join();
  EXPECT_TRUE(woken);
  EXPECT_GE(waited, 150);
  EXPECT_LT(waited, LongMs / 2);
}

TEST_F(WindowWait, AnEventInSdlsOwnQueueEndsItAtOnce) {
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  const auto start = Clock::now();
  EXPECT_TRUE(wait_.Wait(LongMs));
  EXPECT_LT(MsSince(start), LongMs / 2);
}

TEST_F(WindowWait, WithNoEventItLastsItsTimeout) {
  const auto start = Clock::now();
  EXPECT_FALSE(wait_.Wait(300));
  EXPECT_GE(MsSince(start), 290);
}
}  // namespace
#endif
