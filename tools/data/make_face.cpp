// Turns a face drawing (text/faces/*.txt) into the C++ glyph table of that face.
//
//   make_face <drawing.txt> <output.cpp> <TableName>
//
// The drawing holds one block per glyph:
//
//   glyph A left 0 top 4            (optionally "cells N" for a short last row)
//   ..####..
//   .##..##.
//
// "#" is a set cell, "." a clear one. The right and bottom numbers of the box
// come from the drawing's width and height. A glyph with more than 251 cells is
// split into a chain of strings, each carrying 251 cells, the last the rest.
// Lines starting with "//" and blank lines are ignored.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int CellsPerString = 251;
constexpr int MaxStrings = 3;
constexpr int MaxHeaderNumber = 255 - 'a';

struct Drawing {
  unsigned char character = 0;
  int left = 0, top = 0;
  int cells = -1;  // -1: the full box
  int line = 0;
  std::vector<std::string> rows;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& message) {
  std::cerr << file << ":" << line << ": " << message << "\n";
  std::exit(1);
}

bool IsRow(const std::string& line) {
  return !line.empty() && line.find_first_not_of(".#") == std::string::npos;
}

std::vector<Drawing> ReadDrawings(const std::string& file) {
  std::ifstream in(file);
  if (!in) Fail(file, 0, "cannot open");
  std::vector<Drawing> drawings;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    if (line.rfind("glyph ", 0) == 0 && line.size() >= 7) {
      Drawing d;
      d.character = static_cast<unsigned char>(line[6]);
      d.line = number;
      std::istringstream fields(line.substr(7));
      std::string key;
      int value;
      bool haveLeft = false, haveTop = false;
      while (fields >> key >> value) {
        if (key == "left") d.left = value, haveLeft = true;
        else if (key == "top") d.top = value, haveTop = true;
        else if (key == "cells") d.cells = value;
        else Fail(file, number, "unknown field " + key);
      }
      if (!fields.eof() || !haveLeft || !haveTop) Fail(file, number, "expected: glyph C left N top N [cells N]");
      drawings.push_back(d);
    } else if (IsRow(line)) {
      if (drawings.empty()) Fail(file, number, "row before the first glyph line");
      Drawing& d = drawings.back();
      if (!d.rows.empty() && line.size() != d.rows.front().size())
        Fail(file, number, "row width differs from the first row of this glyph");
      d.rows.push_back(line);
    } else {
      Fail(file, number, "neither a glyph line nor a row of . and #");
    }
  }
  return drawings;
}

char HeaderChar(const std::string& file, int line, int value) {
  if (value < 0 || value > MaxHeaderNumber) Fail(file, line, "box number out of range");
  return static_cast<char>('a' + value);
}

// The glyph's strings: header and first cells, then the continuations.
std::vector<std::string> GlyphStrings(const std::string& file, const Drawing& d) {
  if (d.rows.empty()) Fail(file, d.line, "glyph without rows");
  const int width = static_cast<int>(d.rows.front().size());
  const int height = static_cast<int>(d.rows.size());
  std::string cells;
  for (const std::string& row : d.rows)
    for (char c : row) cells += c == '#' ? '1' : '0';
  if (d.cells >= 0) {
    if (d.cells > width * height || d.cells <= width * (height - 1))
      Fail(file, d.line, "cell count must end inside the last row");
    if (cells.find('1', d.cells) != std::string::npos)
      Fail(file, d.line, "a set cell lies past the cell count");
    cells.resize(d.cells);
  }
  if (cells.size() > std::size_t(CellsPerString) * MaxStrings) Fail(file, d.line, "too many cells");
  std::string header;
  header += HeaderChar(file, d.line, d.left);
  header += HeaderChar(file, d.line, d.top);
  header += HeaderChar(file, d.line, d.left + width - 1);
  header += HeaderChar(file, d.line, d.top + height - 1);
  std::vector<std::string> strings;
  for (std::size_t at = 0; at < cells.size() || strings.empty(); at += CellsPerString)
    strings.push_back(cells.substr(at, CellsPerString));
  strings.front() = header + strings.front();
  return strings;
}

std::string Literal(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += ch;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", c);  // octal: never swallows a following digit
      out += escape;
    }
  }
  return out + "\"";
}

std::string CharLiteral(unsigned char c) {
  if (c == '\'' || c == '\\') return std::string("'\\") + char(c) + "'";
  return std::string("'") + char(c) + "'";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_face <drawing.txt> <output.cpp> <TableName>\n";
    return 2;
  }
  const std::string input = argv[1];
  const std::vector<Drawing> drawings = ReadDrawings(input);

  // Identical strings (shared tops of similar letters, short closing rows) are stored once.
  std::map<std::string, int> pool;
  std::vector<std::string> pooled;
  std::map<unsigned char, std::vector<int>> table;
  for (const Drawing& d : drawings) {
    if (table.count(d.character)) Fail(input, d.line, "second drawing of the same character");
    for (const std::string& s : GlyphStrings(input, d)) {
      auto [it, added] = pool.emplace(s, static_cast<int>(pooled.size()));
      if (added) pooled.push_back(s);
      table[d.character].push_back(it->second);
    }
  }

  std::ostringstream out;
  out << "// Made by tools/make_face from " << input << ". Edit the drawing, not this file.\n"
      << "#include \"game/text/glyph_tables.h\"\n\nnamespace {\n";
  for (std::size_t i = 0; i < pooled.size(); ++i)
    out << "constexpr std::string_view S" << i << " = " << Literal(pooled[i]) << ";\n";
  out << "}  // namespace\n\nconstinit const GlyphTable " << argv[3] << " = MakeGlyphTable({\n";
  for (const auto& [character, strings] : table) {
    out << "    {" << CharLiteral(character) << ", {";
    for (std::size_t i = 0; i < strings.size(); ++i) out << (i ? ", S" : "S") << strings[i];
    out << "}},\n";
  }
  out << "});\n";

  std::ofstream file(argv[2]);
  file << out.str();
  if (!file) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
