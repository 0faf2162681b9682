// dorvex-players: the player file for a teacher. Shows it as a table or as CSV
// for a spreadsheet, and merges the files of several machines into one, the
// same player's records combined.
//
//   dorvex-players list [FILE]
//   dorvex-players csv [FILE]
//   dorvex-players merge FILE... -o OUT
//
// FILE is DORVEX.dat of the current directory when not given. A damaged file
// (not whole 23-byte records) is refused with the game's own error report and
// its number as exit code; nothing is written then.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "files/files.h"
#include "game/players/register.h"

namespace {
const char* const Usage =
    "usage: dorvex-players list [FILE]\n"
    "       dorvex-players csv [FILE]\n"
    "       dorvex-players merge FILE... -o OUT\n"
    "FILE is a DORVEX.dat player file (the one of the current directory when not given).\n";
constexpr size_t RecordBytes = sizeof(PlayerRecord);
constexpr size_t MaxRecords = 10000;  // far above any class; the game itself holds 255

struct Register {
  std::string path;
  std::vector<PlayerRecord> records;
};

// The game's run-time error report, then what it means here; ends the run.
[[noreturn]] void Refuse(int code, const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "Runtime error %d at LoadPlayers\n%s: %s\n", code, path.c_str(), reason.c_str());
  std::fprintf(stderr, "dorvex-players: %s is refused; nothing was written\n", path.c_str());
  std::exit(code);
}

Register Read(const std::string& path) {
  DosFile f;
  if (const int code = TryOpenRead(f, path, RecordBytes, "LoadPlayers")) Refuse(code, f.path, f.reason);
  const std::string bytes = ReadRest(f);
  Close(f);
  if (bytes.size() % RecordBytes != 0)
    Refuse(100, f.path,
           "the file ends inside record " + std::to_string(bytes.size() / RecordBytes + 1) +
               " (a player file is whole records of 23 bytes)");
  if (bytes.size() / RecordBytes > MaxRecords)
    Refuse(100, f.path, "more than " + std::to_string(MaxRecords) + " records: not a player file");
  Register r{f.path, std::vector<PlayerRecord>(bytes.size() / RecordBytes)};
  if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(r.records.data()));
  return r;
}

// The name as the list shows it: without its padding, anything that is not a
// printable character as "?".
std::string Shown(const PlayerRecord& r) {
  std::string name = PlayerName(r);
  name.erase(name.find_last_not_of(' ') + 1);
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  return name;
}

void List(const Register& r) {
  std::printf("%-16s %6s %6s %6s\n", "name", "level", "best", "games");
  for (const PlayerRecord& p : r.records)
    std::printf("%-16s %6d %6d %6d\n", Shown(p).c_str(), p.Level - 3, int(p.HiScore), int(p.GamesPlayed));
}

// A name quoted for CSV. One that a spreadsheet would read as a formula
// (=, +, -, @ first) gets a leading apostrophe, as spreadsheets themselves do.
std::string CsvName(const PlayerRecord& p) {
  std::string name = Shown(p), out = "\"";
  if (!name.empty() && std::string("=+-@").find(name[0]) != std::string::npos) out += '\'';
  for (char c : name) {
    if (c == '"') out.push_back('"');  // a quote is doubled
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

void Csv(const Register& r) {
  std::printf("name,level,best score,games\r\n");
  for (const PlayerRecord& p : r.records)
    std::printf("%s,%d,%d,%d\r\n", CsvName(p).c_str(), p.Level - 3, int(p.HiScore), int(p.GamesPlayed));
}

// One player's two records as one: the games of both, the higher level, and
// the best score at that level (a best score counts only on the highest floor
// reached, as the game keeps it; of two at the same level the better).
void Combine(PlayerRecord& into, const PlayerRecord& other) {
  into.GamesPlayed = int16_t(std::clamp(into.GamesPlayed + other.GamesPlayed, -32768, 32767));
  if (other.Level > into.Level) {
    into.Level = other.Level;
    into.HiScore = other.HiScore;
  } else if (other.Level == into.Level) {
    if (other.HiScore > into.HiScore) into.HiScore = other.HiScore;  // by value: the fields are packed
  }
}

// The game's own sort: an exchange sort on the upper-cased names.
void Sort(std::vector<PlayerRecord>& records) {
  for (size_t a = 0; a + 1 < records.size(); ++a)
    for (size_t b = a + 1; b < records.size(); ++b)
      if (SortsAfter(records[a], records[b])) std::swap(records[a], records[b]);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int Merge(const std::vector<std::string>& inputs, const std::string& out) {
  for (const std::string& in : inputs)
    if (in == out || SameFile(in, out)) {
      std::fprintf(stderr, "dorvex-players: %s is one of the files merged; it is not written over\n",
                   out.c_str());
      return 1;
    }
  std::vector<Register> registers;
  for (const std::string& in : inputs) registers.push_back(Read(in));  // all checked before anything is written
  std::vector<PlayerRecord> merged;
  for (const Register& r : registers)
    for (const PlayerRecord& p : r.records) {
      auto same = std::find_if(merged.begin(), merged.end(),
                               [&](const PlayerRecord& m) { return PlayerName(m) == PlayerName(p); });
      if (same == merged.end())
        merged.push_back(p);
      else
        Combine(*same, p);
    }
  Sort(merged);
  DosFile f;
  CreateReplacing(f, out, RecordBytes, "SavePlayers");
  for (const PlayerRecord& p : merged) WriteRecord(f, &p);
  Close(f);
  std::fprintf(stderr, "%s: %zu players from %zu files\n", out.c_str(), merged.size(), inputs.size());
  if (merged.size() > size_t(MaxPlayers))
    std::fprintf(stderr, "dorvex-players: the game shows the first %d of them; it keeps the others in the file\n",
                 MaxPlayers);
  return 0;
}

int Fail() {
  std::fputs(Usage, stderr);
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Fail();
  const std::string command = args[0];
  if (command == "list" || command == "csv") {
    if (args.size() > 2) return Fail();
    const Register r = Read(args.size() == 2 ? args[1] : ResolveFileName("DORVEX.dat"));
    command == "list" ? List(r) : Csv(r);
    return 0;
  }
  if (command == "merge") {
    std::vector<std::string> inputs;
    std::string out;
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "-o" && i + 1 < args.size() && out.empty())
        out = args[++i];
      else
        inputs.push_back(args[i]);
    }
    if (inputs.empty() || out.empty()) return Fail();
    return Merge(inputs, out);
  }
  if (command == "-h" || command == "--help") {
    std::fputs(Usage, stdout);
    return 0;
  }
  return Fail();
}
