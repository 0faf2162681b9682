// Plans a key script by playing the game in a child process: a host that types
// the plan's keys the way the headless host types a script (the next key once
// the program has found the keyboard empty three times in a row), and that
// during play walks the figure to the answer tile by the shortest free path.
// The keys it typed, replayed with the same seed, make the real dorvex play
// the same game.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scenario.h"

struct PlanStep {
  std::string key;             // a key script token; empty for a stretch of play
  std::function<bool()> done;  // play: true once the stretch is over
};

inline PlanStep Key(const std::string& token) { return {token, nullptr}; }
// Plays until done() holds when the next key is wanted: walks to the answer,
// and ends each reaction and level end with "x".
inline PlanStep Play(std::function<bool()> done) { return {"", std::move(done)}; }

// Runs the game in a child process in dir with the plan; returns the key script.
std::string PlanKeys(const fs::path& dir, const std::vector<PlanStep>& plan, uint32_t seed = 1,
                     const std::vector<std::string>& args = {});

// Keys that split a plan into one token a line.
std::vector<PlanStep> Keys(const std::string& tokens);
