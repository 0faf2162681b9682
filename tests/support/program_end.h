// The program's end (Halt) unwinds to its host as a ProgramHalted. Where a
// test lets the program end in a process of its own (a death test's child, a
// fork), that process ends with the program's exit code, as main does.
#pragma once
#include <cstdio>
#include <cstdlib>

#include "pc/program.h"

#define EXITS_AS_PROGRAM(call)                   \
  {                                              \
    try {                                        \
      call;                                      \
    } catch (const ProgramHalted& halted) {      \
      std::fflush(stdout);                       \
      std::fflush(stderr);                       \
      std::_Exit(halted.code);                   \
    }                                            \
  }
