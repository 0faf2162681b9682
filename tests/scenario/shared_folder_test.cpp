// A class playing from one shared folder: many games at once, each saving the
// one player file after every game, lose no game and never leave a torn file;
// a killed game holds nobody up; a file system without locks is told of and
// saved as before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/player_record.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int16_t Field(const std::string& record, int at) {
  return int16_t(uint8_t(record[at]) | uint8_t(record[at + 1]) << 8);
}

std::string Trimmed(const std::string& record) {
  std::string name = record.substr(1, 16);
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// One game of the folder: plays `games` games of one Esc each as `name`.
struct Pupil {
  std::string name;
  int games;
  std::string params;  // "h e": every game on the fixed 10 x 10 floor
  std::string env;     // more of the environment, before the binary
};
Pupil Playing(const std::string& name, int games = 50, const std::string& env = "") {
  return {name, games, "e", env};
}

class SharedFolder : public ::testing::Test {
 protected:
  void SetUp() override { Write("dorvex.cfg", "sound=\r\noff\r\n"); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Register() const { return ReadAll(dir_ / "DORVEX.dat"); }

  // Starts every pupil's game at once; the pids.
  std::vector<pid_t> Start(const std::vector<Pupil>& pupils) {
    std::vector<pid_t> pids;
    for (size_t i = 0; i < pupils.size(); ++i) {
      const Pupil& p = pupils[i];
      std::string keys = "Space";
      for (char c : p.name) keys += std::string(" ") + c;
      keys += " Enter y x";  // "y" confirms a new name, or ends the notice of a known one
      for (int g = 0; g < p.games; ++g) keys += " 1 Esc y x";
      Write("keys" + std::to_string(i) + ".txt", keys + " 5\n");
      const std::string command = "cd '" + dir_.string() + "' && exec env DORVEX_HEADLESS=1 DORVEX_SEED=" +
                                  std::to_string(i + 1) + " DORVEX_KEYS=keys" + std::to_string(i) +
                                  ".txt " + p.env + " '" DORVEX_BINARY "' " + p.params + " > out" +
                                  std::to_string(i) + ".txt 2> err" + std::to_string(i) + ".txt";
      const pid_t pid = fork();
      if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      pids.push_back(pid);
    }
    return pids;
  }
  static std::vector<int> Wait(const std::vector<pid_t>& pids) {
    std::vector<int> codes;
    for (pid_t pid : pids) {
      int status = 0;
      waitpid(pid, &status, 0);
      codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return codes;
  }
  std::string Said(size_t i) const { return ReadAll(dir_ / ("err" + std::to_string(i) + ".txt")); }

  ScratchDir dir_{"shared_folder"};
};

struct ClassCase {
  const char* what;
  std::vector<int> pupilOf;  // instance i plays as player pupilOf[i]
  std::set<int> fixed;       // instances that play with "h"
};

// 8 games at once, 50 games each: every game counted, each player once in the
// file with the level its games reached, the file sorted; and while they play,
// every read of the file finds whole records of those players only.
TEST_F(SharedFolder, EightGamesAtOnceLoseNoGameAndNeverTearTheFile) {
  const ClassCase cases[] = {
      {"eight players", {0, 1, 2, 3, 4, 5, 6, 7}, {6}},
      {"one player on eight machines", {0, 0, 0, 0, 0, 0, 0, 0}, {3}},
      {"three players", {0, 1, 2, 0, 1, 2, 0, 1}, {2, 5}},
  };
  const std::vector<std::string> names = {"Ann", "Bob", "Cyd", "Dee", "Eve", "Fay", "Gus", "Hal"};
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "DORVEX.dat");
    std::vector<Pupil> pupils;
    std::map<std::string, int> gamesOf, levelOf;
    for (size_t i = 0; i < c.pupilOf.size(); ++i) {
      Pupil p = Playing(names[size_t(c.pupilOf[i])]);
      if (c.fixed.count(int(i))) p.params = "h e";
      gamesOf[p.name] += p.games;
      levelOf[p.name] = std::max(levelOf[p.name] ? levelOf[p.name] : 4, c.fixed.count(int(i)) ? 10 : 4);
      pupils.push_back(p);
    }

    std::atomic<bool> playing{true};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
      while (playing) {
        const std::string file = ReadAll(dir_ / "DORVEX.dat");
        bool whole = file.size() % 23 == 0;
        for (size_t at = 0; whole && at < file.size(); at += 23)
          whole = file[at] == 16 && gamesOf.count(Trimmed(file.substr(at, 23)));
        torn += !whole;
        ++reads;
      }
    });
    const std::vector<int> codes = Wait(Start(pupils));
    playing = false;
    reader.join();

    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], 0) << "game " << i << ": " << Said(i);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    const std::string file = Register();
    ASSERT_EQ(file.size(), 23 * gamesOf.size());
    int counted = 0;
    std::string lastKey;
    for (size_t at = 0; at < file.size(); at += 23) {
      const std::string record = file.substr(at, 23);
      const std::string name = Trimmed(record);
      ASSERT_TRUE(gamesOf.count(name)) << name;
      EXPECT_EQ(Field(record, 17), gamesOf[name]) << name;
      EXPECT_EQ(Field(record, 19), levelOf[name]) << name;
      EXPECT_EQ(Field(record, 21), 0) << name;
      EXPECT_LE(lastKey, Upper(name));
      lastKey = Upper(name);
      counted += Field(record, 17);
    }
    EXPECT_EQ(counted, 50 * int(pupils.size()));
    EXPECT_FALSE(fs::exists(dir_ / "DORVEX.lck")) << "the lock file goes with the last save";
  }
}

// Games killed in the middle of their run (in a save or not) leave no lock to
// wait for: the next game plays at once and its games are counted with all
// the killed ones saved before they died.
TEST_F(SharedFolder, KilledGamesHoldUpNoOne) {
  for (int round = 0; round < 3; ++round) {
    const std::vector<pid_t> pids = Start(std::vector<Pupil>(4, Playing("Ann", 200)));
    usleep(useconds_t(150 + 100 * round) * 1000);
    for (pid_t pid : pids) kill(pid, SIGKILL);
    Wait(pids);
  }
  const std::string before = Register();
  ASSERT_EQ(before.size() % 23, 0u);
  const int games = before.empty() ? 0 : Field(before, 17);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<int> codes = Wait(Start({Playing("Ann", 3)}));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(codes[0], 0) << Said(0);
  EXPECT_EQ(Said(0).find("waiting"), std::string::npos) << Said(0);
  EXPECT_LT(seconds, 10.0) << "no wait for a dead game's lock";
  ASSERT_EQ(Register().size(), 23u);
  EXPECT_EQ(Field(Register(), 17), games + 3);
  EXPECT_FALSE(fs::exists(dir_ / "DORVEX.lck"));
}

// Where no record lock can be had, the game says so once and saves as it
// always did (the last save wins), without waiting for anything.
TEST_F(SharedFolder, WithoutLocksTheGameSaysSoOnceAndSavesAsBefore) {
  const Pupil alone =
      Playing("Ann", 5, "LD_PRELOAD='" DORVEX_NO_LOCKS "' ASAN_OPTIONS=verify_asan_link_order=0");
  Write("DORVEX.dat", PlayerRecord("Zoe", 2, 6, 3));
  ASSERT_EQ(Wait(Start({alone}))[0], 0) << Said(0);
  EXPECT_EQ(Register(), PlayerRecord("Ann", 5, 4, 0) + PlayerRecord("Zoe", 2, 6, 3));
  const std::string said = Said(0);
  EXPECT_NE(said.find("DORVEX.lck: No locks available; the players are saved without a lock"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("DORVEX.lck", said.find("DORVEX.lck") + 1), std::string::npos) << "said once: " << said;
  EXPECT_FALSE(fs::exists(dir_ / "DORVEX.lck"));
}
}  // namespace
