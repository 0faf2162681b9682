/*
 * Feeds a parsed key script to the program as it asks for keys. FoundEmpty counts empty polls and
 * from the third in a row honours waits, takes shots and pushes the next key or group, while
 * KeyActivity breaks the streak. DeliverAtOnce skips both the count and the waits.
 */
#include "platform/headless/key_feeder.h"

#include "platform/keyboard.h"

void KeyFeeder::Load(KeyScript script) {
  script_ = std::move(script);
  next_ = 0;
  emptyStreak_ = 0;
  ready_ = false;
  ended_ = false;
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
  // Looks ahead without consuming anything: while a wait holds, next_ stays put and the same items
  // are added up again later.
  size_t keyAt = next_;
  for (; keyAt < script_.items.size(); ++keyAt) {
    const ScriptItem& item = script_.items[keyAt];
    if (item.kind == ScriptItem::Key || item.kind == ScriptItem::Group) break;
    if (item.kind == ScriptItem::Wait) waited += uint64_t(item.waitMs) * 1000;
  }
  if (honourWaits && nowMicros < readyAt_ + waited) {
    holding = true;
    holdUntil_ = readyAt_ + waited;
    return;
  }
  for (; next_ < keyAt; ++next_)
    if (script_.items[next_].kind == ScriptItem::Shot && takeShot) takeShot(script_.items[next_].shotFile);
}

void KeyFeeder::DeliverNext() {
  if (next_ >= script_.items.size()) return;
  for (const ScriptKey& k : script_.items[next_].keys) PushKeystroke(k.ch, k.scan);
  ++next_;
  emptyStreak_ = 0;
  ready_ = false;
}

void KeyFeeder::FoundEmpty(uint64_t nowMicros) {
  if (ended_) return;
  if (!ready_) {
    if (++emptyStreak_ < 3) return;
    ready_ = true;
    // Waits count from this poll: if it comes at 5000 us and wait:20 is next, the key is held
    // until 25000 us.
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
  bool holding;
  TakeShotsAndWaits(false, 0, holding);
  if (UsedUp()) {
    ended_ = true;
    if (scriptEnded) scriptEnded();
    return;
  }
  DeliverNext();
}
