// Shared by the sound tests: a scratch current directory, and the trace of
// what a piece of code does, without the emulated-time stamps.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pc/trace_file.h"

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Each test runs in a fresh empty directory, which is the program's current one.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dorvex_sound_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    CloseTraceFile();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  void StartTrace() { ASSERT_TRUE(OpenTraceFile(dir_ + "/trace.txt")); }

  // The events traced since StartTrace, e.g. "Sound 500", "Delay 1".
  std::vector<std::string> StopTrace() {
    CloseTraceFile();
    std::vector<std::string> events;
    std::istringstream lines(ReadWholeFile(dir_ + "/trace.txt"));
    std::string line;
    while (std::getline(lines, line)) events.push_back(line.substr(line.find(' ') + 1));
    return events;
  }

  std::string dir_;
  std::filesystem::path old_;
};
