// The replay half of replay/recording.h.
#include <cstdio>
#include <utility>

#include "pc/clock.h"
#include "pc/key_buffer.h"
#include "pc/program.h"
#include "replay/recording.h"
#include "replay/replay_settings.h"

namespace {
KeyScript script;
size_t next = 0;
bool active = false;
uint64_t nextMicros = 0;  // of the next stamp: nothing to do before it
std::function<void(const std::string&)> takeShot;
std::function<void()> scriptEnded;

// The next stamp at or after next, or items.size().
size_t NextStamp() {
  size_t at = next;
  while (at < script.items.size() && script.items[at].kind != ScriptItem::Stamp) ++at;
  return at;
}

void Finish() {
  active = false;
  script = KeyScript{};
  next = 0;
}

void EndAsRecorded(RunEnd how) {
  Finish();
  if (how == RunEnd::Exit) return;  // the program ended by itself there: so will this run
  if (how == RunEnd::ScriptUsedUp) {
    if (scriptEnded) scriptEnded();
    return;
  }
  EndFromOutside(how);
}
}  // namespace

void StartReplay(KeyScript recording, std::function<void(const std::string&)> shot,
                 std::function<void()> ended) {
  script = std::move(recording);
  TheKeyHooks.keysDue = ReplayKeysAt;
  TheKeyHooks.replayPending = ReplayPending;
  takeShot = std::move(shot);
  scriptEnded = std::move(ended);
  next = 0;
  const size_t stamp = NextStamp();
  active = stamp < script.items.size();
  if (active) nextMicros = script.items[stamp].Value();
}

bool ReplayPending() { return active; }

void ResetReplay() {
  Finish();
  nextMicros = 0;
  takeShot = nullptr;
  scriptEnded = nullptr;
  ResetRecording();
  LeaveReplayDir();
}

void StopReplay() { Finish(); }

namespace {
// Within one microsecond the clock comes first, then a key test, then ReadKey.
void ReplayDueKeys(KeyMoment moment) {
  while (active) {
    const uint64_t now = EmulatedMicros();
    if (nextMicros > now) return;
    const size_t stamp = NextStamp();
    const ScriptItem& at = script.items[stamp];
    if (at.Value() == now && at.ch > uint8_t(moment)) return;
    for (; next < stamp; ++next)
      if (script.items[next].kind == ScriptItem::Shot && takeShot)
        takeShot(script.shotFiles[script.items[next].low]);
    for (++next; next < script.items.size() && script.items[next].kind == ScriptItem::Key; ++next)
      PushKeystroke(script.items[next].ch, script.items[next].scan);
    if (next < script.items.size() && script.items[next].kind == ScriptItem::End)
      return EndAsRecorded(RunEnd(script.items[next].ch));
    const size_t following = NextStamp();
    if (following >= script.items.size()) return Finish();
    nextMicros = script.items[following].Value();
  }
}
}  // namespace

// Called at every tick of the clock and every key test: nothing but a compare
// until a replay's next stamp is due.
void ReplayKeysAt(KeyMoment moment) {
  if (active && nextMicros <= EmulatedMicros()) ReplayDueKeys(moment);
}
