/*
 * Holds keystrokes in a ring that PushKeystroke fills and ReadKey empties, an extended key taking
 * two reads. On an empty buffer both KeyPressed and ReadKey set the key moment, then let the
 * replay hook and the host push keys.
 */
#include "pc/keyboard.h"

#include <string>

#include "pc/clock.h"
#include "pc/costs.h"
#include "pc/host.h"
#include "pc/key_buffer.h"
#include "pc/reset.h"
#include "pc/trace.h"
#include "pc/vga.h"

namespace {
struct Keystroke { uint8_t ch, scan; };
Keystroke buffer[KeyBufferSize];
// head is the oldest key; the next free slot is (head + count) % 15, so head 13 with 4 keys gives
// slot 2.
int head = 0, count = 0;
bool scanPending = false;
uint8_t pendingScan = 0;
bool checkBreak = true;
KeyMoment moment = KeyMoment::Clock;

uint8_t Deliver(uint8_t code) {
  if (TraceEnabled()) TraceEvent("ReadKey " + std::to_string(code));
  return code;
}
}  // namespace

void ResetKeyboard() {
  head = count = 0;
  scanPending = false;
  pendingScan = 0;
  checkBreak = true;
  moment = KeyMoment::Clock;
  // Drops the hooks as well, so a recording or replay has to fill them in after this reset.
  TheKeyHooks = KeyHooks{};
}

bool KeyPressed() {
  AdvanceClock(cost::KeyPressedTest);
  if (scanPending) return true;
  if (count == 0) {
    KeyMomentScope poll(KeyMoment::Poll);
    if (TheKeyHooks.keysDue) TheKeyHooks.keysDue(KeyMoment::Poll);
    CurrentHost().KeyboardFoundEmpty();
    // Stays false even if a hook has just pushed a key; the next test finds it.
    return false;
  }
  CurrentHost().KeyboardFoundKey();
  return true;
}

uint8_t ReadKey() {
  if (scanPending) {
    scanPending = false;
    return Deliver(pendingScan);
  }
  // A loop, because a wait may end without a key having arrived.
  while (count == 0) {
    KeyMomentScope read(KeyMoment::Read);
    if (TheKeyHooks.keysDue) TheKeyHooks.keysDue(KeyMoment::Read);
    if (count > 0) break;
    if (TheKeyHooks.replayPending && TheKeyHooks.replayPending()) WaitFrameForKey();  // as the recorded run waited for the next key
    else CurrentHost().WaitForKey();
  }
  Keystroke k = buffer[head];
  head = (head + 1) % KeyBufferSize;
  --count;
  CurrentHost().KeyRead();
  if (k.ch == 0) {
    scanPending = true;
    pendingScan = k.scan;
  }
  return Deliver(k.ch);
}

void SetCheckBreak(bool on) { checkBreak = on; }
bool CheckBreak() { return checkBreak; }

bool PushKeystroke(uint8_t ch, uint8_t scan) {
  if (count == KeyBufferSize) return false;
  buffer[(head + count) % KeyBufferSize] = {ch, scan};
  ++count;
  if (TheKeyHooks.keyTaken) TheKeyHooks.keyTaken(ch, scan);
  return true;
}

// Runs to the next multiple of the period; exactly on one, it waits a whole period.
void WaitFrameForKey() { AdvanceClock(RetracePeriodMicros - EmulatedMicros() % RetracePeriodMicros); }

KeyMomentScope::KeyMomentScope(KeyMoment m) : saved_(uint8_t(moment)) { moment = m; }
KeyMomentScope::~KeyMomentScope() { moment = KeyMoment(saved_); }
KeyMoment CurrentKeyMoment() { return moment; }

int KeysWaiting() { return count; }

// The second half of an extended key is forgotten too, so the next ReadKey starts on a fresh
// keystroke.
void ClearKeyboard() {
  head = count = 0;
  scanPending = false;
}
