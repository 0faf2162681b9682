/*
 * Keeps a character grid and a write position, and copies each text to standard output. The grid
 * is blanked at its first use, whether a write or a read.
 */
#include "pc/console.h"

#include <cstdio>
#include <cstring>

#include "pc/reset.h"

namespace {
char cells[ConsoleRows][ConsoleColumns];
int row = 0, column = 0;
uint64_t generation = 0;
bool initialised = false;

void Init() {
  if (initialised) return;
  std::memset(cells, ' ', sizeof cells);
  initialised = true;
}

void NewLine() {
  column = 0;
  if (++row == ConsoleRows) {
    // The ranges overlap, hence memmove: rows 1 to 24 move up and row 0 is lost.
    std::memmove(cells[0], cells[1], sizeof cells - sizeof cells[0]);
    std::memset(cells[ConsoleRows - 1], ' ', ConsoleColumns);
    row = ConsoleRows - 1;
  }
}

void Put(char c) {
  if (c == '\n') return NewLine();
  if (c == '\r') {
    column = 0;
    return;
  }
  cells[row][column] = c;
  // Wraps as soon as column 79 is filled, so 80 characters and a newline leave an empty row.
  if (++column == ConsoleColumns) NewLine();
}
}  // namespace

void ResetConsole() {
  row = column = 0;
  generation = 0;
  initialised = false;  // the cells are blanked at the next write
}

void ConsoleWrite(const std::string& text) {
  Init();
  for (char c : text) Put(c);
  ++generation;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void ConsoleWriteLn(const std::string& text) { ConsoleWrite(text + "\n"); }

const char* ConsoleCells() {
  Init();
  // Row after row, with no terminating zero.
  return &cells[0][0];
}

uint64_t ConsoleGeneration() { return generation; }
