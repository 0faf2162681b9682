/*
 * Gives libpulse a main loop built on poll(), run on whichever thread calls Run. The constructor
 * fills the function table through which libpulse adds, changes and frees its event sources, all
 * kept in events_. A turn runs deferred callbacks, then descriptors, timers and deferred callbacks
 * again, and ends with Sweep. Callbacks may add or free events in mid-turn, so freeing just sets a
 * mark and deletion is left to Sweep.
 */
#include "hosts/sdl/pulse_poll_loop.h"

#include <poll.h>
#include <sys/time.h>

#include <algorithm>
#include <iterator>

// One of libpulse's event sources: a file descriptor to watch, a timer on
// the wall clock (which is what libpulse gives a loop not its own), or a
// callback to run on every turn while enabled. Freed during a callback, it
// is only marked dead, and swept after the turn.
struct PulsePollLoop::Event {
  enum Kind { Io, Time, Defer };
  // Virtual because events_ deletes the derived types through pointers to Event.
  virtual ~Event() = default;
  int kind = Io;
  PulsePollLoop* loop = nullptr;
  void* userdata = nullptr;
  bool dead = false;
  int fd = -1;
  pa_io_event_flags_t events = PA_IO_EVENT_NULL;
  pa_io_event_cb_t ioCallback = nullptr;
  pa_io_event_destroy_cb_t ioDestroy = nullptr;
  // Whether the timer is set; it fires once and then waits for time_restart.
  bool armed = false;
  uint64_t due = 0;  // wall-clock microseconds
  pa_time_event_cb_t timeCallback = nullptr;
  pa_time_event_destroy_cb_t timeDestroy = nullptr;
  bool enabled = false;
  pa_defer_event_cb_t deferCallback = nullptr;
  pa_defer_event_destroy_cb_t deferDestroy = nullptr;
};

// libpulse knows these three types only as opaque handles. Deriving them from Event lets a handle
// be cast to its event and back without a lookup.
struct pa_io_event : PulsePollLoop::Event {};
struct pa_time_event : PulsePollLoop::Event {};
struct pa_defer_event : PulsePollLoop::Event {};

namespace {
uint64_t WallMicros() {
  timeval now;
  gettimeofday(&now, nullptr);
  return uint64_t(now.tv_sec) * 1000000 + uint64_t(now.tv_usec);
}
uint64_t MicrosOf(const timeval* tv) { return uint64_t(tv->tv_sec) * 1000000 + uint64_t(tv->tv_usec); }

// Hang-ups and errors are not asked for, since poll() reports them regardless.
short PollFlags(pa_io_event_flags_t f) {
  return short(((f & PA_IO_EVENT_INPUT) ? POLLIN : 0) | ((f & PA_IO_EVENT_OUTPUT) ? POLLOUT : 0));
}
pa_io_event_flags_t IoFlags(short revents) {
  return pa_io_event_flags_t(((revents & POLLIN) ? PA_IO_EVENT_INPUT : 0) | ((revents & POLLOUT) ? PA_IO_EVENT_OUTPUT : 0) |
                             ((revents & POLLHUP) ? PA_IO_EVENT_HANGUP : 0) | ((revents & (POLLERR | POLLNVAL)) ? PA_IO_EVENT_ERROR : 0));
}
}  // namespace

// The type created must match `kind`, because the run functions cast down by it. The loop owns the
// event from here on; the returned pointer survives growth of events_, which holds pointers and
// not the events themselves.
PulsePollLoop::Event* PulsePollLoop::Add(pa_mainloop_api* api, int kind) {
  PulsePollLoop& loop = Of(api);
  Event* e = kind == Event::Io ? static_cast<Event*>(new pa_io_event) : kind == Event::Time ? static_cast<Event*>(new pa_time_event)
                                                                                             : static_cast<Event*>(new pa_defer_event);
  e->kind = kind;
  e->loop = &loop;
  loop.events_.emplace_back(e);
  return e;
}

PulsePollLoop::PulsePollLoop() {
  // The lambdas capture nothing, as they must to become C function pointers, so the loop's address
  // travels in the table. The loop must therefore stay where it was built.
  api_.userdata = this;
  api_.io_new = [](pa_mainloop_api* a, int fd, pa_io_event_flags_t events, pa_io_event_cb_t cb, void* userdata) {
    Event* e = Add(a, Event::Io);
    e->fd = fd;
    e->events = events;
    e->ioCallback = cb;
    e->userdata = userdata;
    return static_cast<pa_io_event*>(e);
  };
  api_.io_enable = [](pa_io_event* e, pa_io_event_flags_t events) { e->events = events; };
  api_.io_free = [](pa_io_event* e) { e->dead = true; };
  api_.io_set_destroy = [](pa_io_event* e, pa_io_event_destroy_cb_t cb) { e->ioDestroy = cb; };
  api_.time_new = [](pa_mainloop_api* a, const timeval* tv, pa_time_event_cb_t cb, void* userdata) {
    Event* e = Add(a, Event::Time);
    // A null time makes a timer that is not set until time_restart gives it one.
    e->armed = tv != nullptr;
    e->due = tv ? MicrosOf(tv) : 0;
    e->timeCallback = cb;
    e->userdata = userdata;
    return static_cast<pa_time_event*>(e);
  };
  api_.time_restart = [](pa_time_event* e, const timeval* tv) {
    e->armed = tv != nullptr;
    e->due = tv ? MicrosOf(tv) : 0;
  };
  api_.time_free = [](pa_time_event* e) { e->dead = true; };
  api_.time_set_destroy = [](pa_time_event* e, pa_time_event_destroy_cb_t cb) { e->timeDestroy = cb; };
  api_.defer_new = [](pa_mainloop_api* a, pa_defer_event_cb_t cb, void* userdata) {
    Event* e = Add(a, Event::Defer);
    e->enabled = true;
    e->deferCallback = cb;
    e->userdata = userdata;
    return static_cast<pa_defer_event*>(e);
  };
  api_.defer_enable = [](pa_defer_event* e, int b) { e->enabled = b != 0; };
  api_.defer_free = [](pa_defer_event* e) { e->dead = true; };
  api_.defer_set_destroy = [](pa_defer_event* e, pa_defer_event_destroy_cb_t cb) { e->deferDestroy = cb; };
  // A request to quit is ignored: Run returns after a single turn anyway.
  api_.quit = [](pa_mainloop_api*, int) {};
}

PulsePollLoop::~PulsePollLoop() {
  // Goes through Sweep so that the destroy callbacks still run, while api_ exists.
  for (auto& e : events_) e->dead = true;
  Sweep();
}

// Returns the number of callbacks run, or -1 when poll() failed, as it does when a signal
// interrupts it. Timers, deferred callbacks and the sweep are carried out even then.
int PulsePollLoop::Run(uint64_t timeoutMicros) {
  int ran = RunDeferred();
  const int io = RunIo(timeoutMicros);
  ran += std::max(io, 0) + RunTimers();
  ran += RunDeferred();  // what the callbacks asked to send goes out now
  Sweep();
  return io < 0 ? -1 : ran;
}

void PulsePollLoop::RunReady() {
  // Repeats until a turn runs nothing or fails. The bound matters because a deferred event left
  // enabled counts on every turn and would keep this going forever.
  for (int pass = 0; pass < 256 && Run(0) > 0; ++pass) {
  }
}

void PulsePollLoop::Flush() {
  // Neither polls nor looks at timers, so it does not wait for anything.
  RunDeferred();
  Sweep();
}

// Events added by a callback wait for the next pass: only those there at the
// start of a pass are run in it.
int PulsePollLoop::RunDeferred() {
  int ran = 0;
  // Indexes are used because a callback may add an event and make the vector reallocate, which
  // would invalidate iterators.
  for (size_t i = 0, n = events_.size(); i < n; ++i) {
    Event* e = events_[i].get();
    if (e->kind == Event::Defer && e->enabled && !e->dead) {
      e->deferCallback(&api_, static_cast<pa_defer_event*>(e), e->userdata);
      ++ran;
    }
  }
  return ran;
}

int PulsePollLoop::RunTimers() {
  int ran = 0;
  const uint64_t now = WallMicros();
  for (size_t i = 0, n = events_.size(); i < n; ++i) {
    Event* e = events_[i].get();
    if (e->kind != Event::Time || !e->armed || e->dead || e->due > now) continue;
    // Cleared before the callback, so that a time_restart made inside it stays in force.
    e->armed = false;
    // A due time of 3,250,000 becomes 3 s and 250,000 µs.
    timeval tv{time_t(e->due / 1000000), suseconds_t(e->due % 1000000)};
    e->timeCallback(&api_, static_cast<pa_time_event*>(e), &tv, e->userdata);
    ++ran;
  }
  return ran;
}

// One poll() of every watched descriptor; the wait ends early at the next timer.
int PulsePollLoop::RunIo(uint64_t timeoutMicros) {
  std::vector<pollfd> fds;
  std::vector<Event*> owners;
  uint64_t wait = timeoutMicros;
  const uint64_t now = WallMicros();
  for (auto& p : events_) {
    Event* e = p.get();
    if (e->dead) continue;
    if (e->kind == Event::Io) {
      fds.push_back(pollfd{e->fd, PollFlags(e->events), 0});
      owners.push_back(e);
    } else if (e->kind == Event::Time && e->armed) {
      // An overdue timer makes the wait zero; the subtraction is skipped, as it would wrap around
      // in unsigned arithmetic.
      wait = std::min(wait, e->due > now ? e->due - now : 0);
    } else if (e->kind == Event::Defer && e->enabled) {
      // An enabled deferred event is work already waiting, so poll() must not sleep.
      wait = 0;
    }
  }
  // Rounded up to whole milliseconds: 1,500 µs waits 2 ms. Rounding down would wake before the
  // timer is due and spin through empty turns.
  const int ready = poll(fds.data(), nfds_t(fds.size()), int((wait + 999) / 1000));
  if (ready < 0) return -1;
  int ran = 0;
  // `owners` runs parallel to `fds`. An earlier callback in this loop may have freed a later
  // owner, hence the check of its mark; the object itself lasts until Sweep.
  for (size_t i = 0; i < fds.size() && ready > 0; ++i)
    if (fds[i].revents && !owners[i]->dead) {
      owners[i]->ioCallback(&api_, static_cast<pa_io_event*>(owners[i]), fds[i].fd, IoFlags(fds[i].revents), owners[i]->userdata);
      ++ran;
    }
  return ran;
}

// The dead go, and their destroy callbacks run (which may free others).
void PulsePollLoop::Sweep() {
  for (;;) {
    // Stable, so the living keep the order they were added in, which is the order their callbacks
    // run in.
    const auto gone = std::stable_partition(events_.begin(), events_.end(), [](const std::unique_ptr<Event>& e) { return !e->dead; });
    if (gone == events_.end()) return;
    // Moved out of events_ first, so a destroy callback can add events or mark others without
    // disturbing this loop. Those newly marked go in the next pass, and this batch is deleted only
    // after all its callbacks have run.
    std::vector<std::unique_ptr<Event>> dead(std::make_move_iterator(gone), std::make_move_iterator(events_.end()));
    events_.erase(gone, events_.end());
    for (auto& e : dead) {
      if (e->kind == Event::Io && e->ioDestroy) e->ioDestroy(&api_, static_cast<pa_io_event*>(e.get()), e->userdata);
      if (e->kind == Event::Time && e->timeDestroy) e->timeDestroy(&api_, static_cast<pa_time_event*>(e.get()), e->userdata);
      if (e->kind == Event::Defer && e->deferDestroy) e->deferDestroy(&api_, static_cast<pa_defer_event*>(e.get()), e->userdata);
    }
  }
}
