// Where in a run a key enters the keyboard buffer, and how a run ends: what a
// recording notes so that a replay does the same at the same point.
#pragma once
#include <cstdint>

// Within one emulated microsecond, in this order: while the clock moved on (a
// window's events), when a key test found the buffer empty, or when ReadKey
// waited on an empty buffer.
enum class KeyMoment : uint8_t { Clock, Poll, Read };

// By itself (the quit item, a run-time error), or from outside (a signal, the
// window closed, the key script used up).
enum class RunEnd : uint8_t { Exit, Interrupt, Terminate, WindowClosed, ScriptUsedUp };

// What a recording and a replay hear of the machine. They fill these in when
// they start (replay/); the clock and the keyboard call them where a key may
// enter the buffer, so a run without either costs a compare.
struct KeyHooks {
  void (*keysDue)(KeyMoment moment) = nullptr;     // a replay's keys due now enter the buffer
  bool (*replayPending)() = nullptr;               // a replay's keys or end are still to come
  void (*keyTaken)(uint8_t ch, uint8_t scan) = nullptr;  // a recording: the buffer took a key
};
inline KeyHooks TheKeyHooks;
