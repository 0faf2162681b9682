/*
 * Walks one cursor, next_, through the script's items and pushes their keys into the keyboard
 * buffer. FoundEmpty delivers at the program's own pace and DeliverAtOnce without delay; both go
 * through TakeShotsAndWaits before DeliverNext. While a replay is pending, neither does anything.
 */
#include "replay/key_feeder.h"

#include "pc/key_buffer.h"
#include "replay/recording.h"

// For a recording the callbacks are handed over here, so they have to be set before Load; the
// feeder then keeps an empty script.
void KeyFeeder::Load(KeyScript script) {
  next_ = 0;
  emptyStreak_ = 0;
  ready_ = false;
  ended_ = false;
  if (script.header.version != 0) {
    // A recording is replayed by the machine itself, at the moments it names.
    StartReplay(std::move(script), takeShot, scriptEnded);
    script_ = KeyScript{};
    return;
  }
  script_ = std::move(script);
}

void KeyFeeder::KeyActivity() {
  emptyStreak_ = 0;
  ready_ = false;
}

// The waits before the next key add up; the shots before it are all taken at
// the moment it is delivered.
void KeyFeeder::TakeShotsAndWaits(bool honourWaits, uint64_t nowMicros, bool& holding) {
  holding = false;
  uint64_t waited = 0;
  size_t keyAt = next_;
  for (; keyAt < script_.items.size(); ++keyAt) {
    const ScriptItem& item = script_.items[keyAt];
    if (item.kind == ScriptItem::Key || item.kind == ScriptItem::Group) break;
    if (item.kind == ScriptItem::Wait) waited += uint64_t(item.low) * 1000;
  }
  // Waits count from readyAt_: ready at 1000000 with wait:200 and wait:300 ahead holds until
  // 1500000. next_ stays put meanwhile, so no shot is taken early.
  if (honourWaits && nowMicros < readyAt_ + waited) {
    holding = true;
    holdUntil_ = readyAt_ + waited;
    return;
  }
  for (; next_ < keyAt; ++next_) {
    const ScriptItem& item = script_.items[next_];
    if (item.kind == ScriptItem::Shot && takeShot) takeShot(script_.shotFiles[item.low]);
  }
}

void KeyFeeder::DeliverNext() {
  if (next_ >= script_.items.size()) return;
  const ScriptItem& item = script_.items[next_++];
  const size_t keys = item.kind == ScriptItem::Group ? item.low : 0;
  if (item.kind == ScriptItem::Key) PushKeystroke(item.ch, item.scan);
  // A Group item's low is its key count: with low 3, the three items behind it are pushed and
  // next_ ends after them.
  for (size_t i = 0; i < keys; ++i, ++next_) PushKeystroke(script_.items[next_].ch, script_.items[next_].scan);
  emptyStreak_ = 0;
  ready_ = false;
}

void KeyFeeder::FoundEmpty(uint64_t nowMicros) {
  if (ended_ || ReplayPending()) return;
  if (!ready_) {
    if (++emptyStreak_ < 3) return;
    ready_ = true;
    readyAt_ = nowMicros;
    holdUntil_ = 0;
  }
  if (nowMicros < holdUntil_) return;  // still waiting out a wait:MS
  bool holding;
  TakeShotsAndWaits(true, nowMicros, holding);
  if (holding) return;
  if (UsedUp()) {
    ended_ = true;
    if (scriptEnded) scriptEnded();
    return;
  }
  DeliverNext();
}

void KeyFeeder::DeliverAtOnce() {
  if (ReplayPending()) return;
  bool holding;
  TakeShotsAndWaits(false, 0, holding);
  if (UsedUp()) {
    ended_ = true;
    if (scriptEnded) scriptEnded();
    return;
  }
  DeliverNext();
}
