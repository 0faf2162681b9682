// The sound server's connection runs on a main loop of our own: libpulse's
// events (a descriptor to watch, a timer, a callback on every turn) must fire
// when due and never after they were freed, even when freed in their own callback.
#if __has_include(<pulse/mainloop-api.h>)
#include "hosts/sdl/pulse_poll_loop.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <vector>

namespace {
struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fd), 0); }
  ~Pipe() {
    close(fd[0]);
    close(fd[1]);
  }
  int fd[2] = {-1, -1};
};

struct Seen {
  std::vector<pa_io_event_flags_t> io;
  int timers = 0, deferred = 0, destroyed = 0;
  bool freeSelf = false;
};

void OnIo(pa_mainloop_api* api, pa_io_event* e, int fd, pa_io_event_flags_t events, void* userdata) {
  auto* seen = static_cast<Seen*>(userdata);
  seen->io.push_back(events);
  char c;
  if (events & PA_IO_EVENT_INPUT) {
    EXPECT_EQ(read(fd, &c, 1), 1);
  }
  if (seen->freeSelf) api->io_free(e);
}
void OnTimer(pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) { ++static_cast<Seen*>(userdata)->timers; }
void OnDefer(pa_mainloop_api* api, pa_defer_event* e, void* userdata) {
  auto* seen = static_cast<Seen*>(userdata);
  ++seen->deferred;
  if (seen->freeSelf) api->defer_free(e);
}
void OnIoGone(pa_mainloop_api*, pa_io_event*, void* userdata) { ++static_cast<Seen*>(userdata)->destroyed; }
void OnDeferGone(pa_mainloop_api*, pa_defer_event*, void* userdata) { ++static_cast<Seen*>(userdata)->destroyed; }

timeval FromNow(int micros) {
  timeval tv;
  gettimeofday(&tv, nullptr);
  const long total = tv.tv_usec + micros;
  tv.tv_sec += total / 1000000;
  tv.tv_usec = total % 1000000;
  return tv;
}

class PulsePollLoopTest : public testing::Test {
 protected:
  PulsePollLoop loop;
  pa_mainloop_api* api = loop.Api();
  Seen seen;
};

TEST_F(PulsePollLoopTest, ADescriptorFiresOnlyWhenReadyAndWhileWatched) {
  Pipe p;
  pa_io_event* e = api->io_new(api, p.fd[0], PA_IO_EVENT_INPUT, OnIo, &seen);
  EXPECT_EQ(loop.Run(0), 0) << "nothing written yet";
  ASSERT_EQ(write(p.fd[1], "x", 1), 1);
  EXPECT_EQ(loop.Run(0), 1);
  ASSERT_EQ(seen.io.size(), 1u);
  EXPECT_EQ(seen.io[0], PA_IO_EVENT_INPUT);
  api->io_enable(e, PA_IO_EVENT_NULL);
  ASSERT_EQ(write(p.fd[1], "y", 1), 1);
  loop.Run(0);
  EXPECT_EQ(seen.io.size(), 1u) << "not watched: not called";
  api->io_enable(e, PA_IO_EVENT_INPUT);
  loop.Run(0);
  EXPECT_EQ(seen.io.size(), 2u);
  api->io_free(e);
}

TEST_F(PulsePollLoopTest, ATimerFiresOnceWhenDueAndAgainWhenRestarted) {
  const timeval soon = FromNow(30000);
  pa_time_event* t = api->time_new(api, &soon, OnTimer, &seen);
  loop.Run(0);
  EXPECT_EQ(seen.timers, 0) << "not due yet";
  loop.Run(200000);  // the wait ends at the timer, not at the timeout
  EXPECT_EQ(seen.timers, 1);
  loop.Run(0);
  EXPECT_EQ(seen.timers, 1) << "a timer fires once";
  const timeval now = FromNow(0);
  api->time_restart(t, &now);
  loop.Run(0);
  EXPECT_EQ(seen.timers, 2);
  api->time_free(t);
}

TEST_F(PulsePollLoopTest, DeferredCallbacksRunEveryTurnWhileEnabled) {
  pa_defer_event* d = api->defer_new(api, OnDefer, &seen);
  loop.Run(0);
  EXPECT_EQ(seen.deferred, 2) << "before and after the poll";
  api->defer_enable(d, 0);
  loop.Run(0);
  loop.Flush();
  EXPECT_EQ(seen.deferred, 2);
  api->defer_enable(d, 1);
  loop.Flush();
  EXPECT_EQ(seen.deferred, 3);
  api->defer_free(d);
}

// libpulse frees its events from inside callbacks (a connection that fails,
// a stream torn down): each is called no more, and its destroy callback runs once.
TEST_F(PulsePollLoopTest, EventsFreedInTheirOwnCallbacksAreCalledNoMoreAndDestroyedOnce) {
  Pipe p;
  Seen& io = seen;
  Seen deferred;
  io.freeSelf = deferred.freeSelf = true;
  api->io_set_destroy(api->io_new(api, p.fd[0], PA_IO_EVENT_INPUT, OnIo, &io), OnIoGone);
  api->defer_set_destroy(api->defer_new(api, OnDefer, &deferred), OnDeferGone);
  ASSERT_EQ(write(p.fd[1], "ab", 2), 2);
  loop.Run(0);
  loop.Run(0);
  loop.RunReady();
  EXPECT_EQ(io.io.size(), 1u);
  EXPECT_EQ(deferred.deferred, 1);
  EXPECT_EQ(io.destroyed, 1);
  EXPECT_EQ(deferred.destroyed, 1);
}
}  // namespace
#endif
