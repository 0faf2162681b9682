// Saving the player file when other games save it too (a class playing from
// one shared folder): the file is read again under the lock and this game's
// own changes are done again on what is there, so no game's result is lost.
// With one game alone the file read back is the one it wrote last, and the
// save writes exactly what it would have written without the others.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "files/file_lock.h"
#include "files/files.h"
#include "game/players/register.h"
#include "game/players/unsaved_changes.h"

namespace {
struct Change {
  enum Kind { Added, GameResult, Sorted } kind;
  std::string name;  // the player's name as FindPlayer compares it
  int slot = 0;      // where the player stood in this game's table
  int16_t boardSize = 0, gameScore = 0;
};
std::vector<Change> unsaved;
bool toldNoLock = false;

const char* const LockName = "DORVEX.lck";
const char* const SaveWhere = "SavePlayers";

// The slot holding name, 0 if none: the slot this game knew first, so that a
// file with the same name twice (never written by the game) keeps each record
// in its place.
int SlotOf(const std::string& name, int known) {
  if (known >= 1 && known <= PlayerCount && PlayerName(PlayerTable[known]) == name) return known;
  for (int slot = 1; slot <= PlayerCount; ++slot)
    if (PlayerName(PlayerTable[slot]) == name) return slot;
  return 0;
}

bool Sorts(const std::vector<Change>& changes) {
  for (const Change& c : changes)
    if (c.kind == Change::Sorted) return true;
  return false;
}

// This game's changes done again, in their order, on the table as read back.
// A name another game added meanwhile is not added twice; a result goes to the
// player's record as it stands in the file now, by the game's own rule.
void Redo(const std::vector<Change>& changes) {
  for (const Change& c : changes) {
    switch (c.kind) {
      case Change::Added:
        if (!SlotOf(c.name, c.slot)) AppendPlayer(c.name);
        break;
      case Change::GameResult:
        if (const int slot = SlotOf(c.name, c.slot))
          ApplyGameResult(PlayerTable[slot], c.boardSize, c.gameScore);
        break;
      case Change::Sorted:
        SortTable();
        break;
    }
  }
}

// The game never removes a player and never lowers a count of games, so a
// file that lacks a player this game knows, or has fewer games for one, is an
// older copy put in place of the register. Those players are put back as this
// game knows them; the other records stay as the file has them.
void PutBackNewer(const std::vector<PlayerRecord>& ours, bool sorted, std::vector<std::string>& noRoom) {
  int putBack = 0, newer = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    const std::string name = PlayerName(ours[i]);
    const int slot = SlotOf(name, int(i) + 1);
    if (slot == 0 && PlayerCount < MaxPlayers) {
      PlayerTable[++PlayerCount] = ours[i];
      ++putBack;
    } else if (slot == 0) {
      noRoom.push_back(name);
    } else if (PlayerTable[slot].GamesPlayed < ours[i].GamesPlayed) {
      PlayerTable[slot] = ours[i];
      ++newer;
    }
  }
  if (putBack && sorted) SortTable();
  if (putBack || newer)
    std::fprintf(stderr,
                 "the player file is older than what this game knows (an older copy put in its "
                 "place?): %d players put back and %d brought up to date as this game knows them\n",
                 putBack, newer);
}

// Reads the file again and does this game's changes on it. The table becomes
// the merged one; when the file is too full to take the current player, the
// merged table is still what is written, but the game goes on with its own.
std::vector<PlayerRecord> MergeWithFile() {
  const std::vector<PlayerRecord> ours(PlayerTable + 1, PlayerTable + 1 + PlayerCount);
  const bool hadCurrent = PlayerFound();
  const int current = CurrentPlayer;
  const std::string currentName = hadCurrent ? PlayerName(PlayerTable[current]) : "";
  const std::vector<Change> changes = std::move(unsaved);
  ReadPlayerFile();
  Redo(changes);
  std::vector<std::string> noRoom;
  PutBackNewer(ours, Sorts(changes), noRoom);
  for (const std::string& name : noRoom)
    std::fprintf(stderr, "the player file is full (%d players): %s is not stored in it\n",
                 MaxPlayers, name.c_str());
  if (!hadCurrent) return {};
  CurrentPlayer = uint8_t(SlotOf(currentName, current));
  if (CurrentPlayer != 0) return {};
  CurrentPlayer = uint8_t(current);
  return ours;
}
}  // namespace

void NoteAddedPlayer(const std::string& paddedName) {
  unsaved.push_back({Change::Added, paddedName, PlayerCount});
}

void NoteGameResult(int slot, int16_t boardSize, int16_t gameScore) {
  unsaved.push_back({Change::GameResult, PlayerName(PlayerTable[slot]), slot, boardSize, gameScore});
}

void NoteSorted() { unsaved.push_back({Change::Sorted, "", 0}); }

void ForgetUnsavedChanges() { unsaved.clear(); }

void ResetSharedSaves() {
  unsaved.clear();
  toldNoLock = false;
}

bool LockPlayerFile(FileLock& lock, const std::string& where, bool saving) {
  std::string reason;
  const LockOutcome got = LockFile(lock, ResolveFileName(LockName), ResolveFileName("DORVEX.dat"),
                                   where, reason);
  if (got == LockOutcome::Held) return true;
  if (saving && !toldNoLock) {
    toldNoLock = true;
    std::fprintf(stderr,
                 "%s: %s; the players are saved without a lock, and games that others sharing "
                 "this folder save at the same time can be lost\n",
                 lock.path.c_str(), reason.c_str());
  }
  return false;
}

void SavePlayers() {
  FileLock lock;
  std::vector<PlayerRecord> goOnWith;
  if (LockPlayerFile(lock, SaveWhere, true)) goOnWith = MergeWithFile();
  WritePlayerFile();
  Unlock(lock);
  ForgetUnsavedChanges();
  if (goOnWith.empty()) return;
  PlayerCount = uint8_t(goOnWith.size());
  std::copy(goOnWith.begin(), goOnWith.end(), PlayerTable + 1);
}
