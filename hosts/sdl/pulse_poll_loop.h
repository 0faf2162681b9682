// The sound server's connection, run by the host's own thread when it wants:
// a main loop for libpulse that does nothing between calls of Run. libpulse's
// own loop spends a wake-up pipe, a fork check and a poll on every turn; this
// one is a poll() of the connection and the callbacks that are due.
#pragma once
#include <pulse/mainloop-api.h>

#include <cstdint>
#include <memory>
#include <vector>

class PulsePollLoop {
 public:
  PulsePollLoop();
  ~PulsePollLoop();
  PulsePollLoop(const PulsePollLoop&) = delete;
  PulsePollLoop& operator=(const PulsePollLoop&) = delete;

  pa_mainloop_api* Api() { return &api_; }
  // Dispatches what is ready, waiting up to timeoutMicros for something to be
  // (0: not at all). The number of callbacks run; -1 when the poll failed.
  int Run(uint64_t timeoutMicros);
  // Runs until nothing more is ready, without waiting: libpulse reads one
  // piece of a message each time its connection is found readable.
  void RunReady();
  // Only the callbacks that need no poll: what was just written is sent.
  void Flush();

  struct Event;  // what libpulse's io, time and defer events are

 private:
  static PulsePollLoop& Of(pa_mainloop_api* api) { return *static_cast<PulsePollLoop*>(api->userdata); }
  static Event* Add(pa_mainloop_api* api, int kind);
  int RunDeferred();
  int RunTimers();
  int RunIo(uint64_t timeoutMicros);
  void Sweep();

  pa_mainloop_api api_{};
  std::vector<std::unique_ptr<Event>> events_;
};
