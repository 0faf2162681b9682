// The text screen that exists before, between and after the graphics: 80 x 25
// characters. Everything written here also goes to standard output.
#pragma once
#include <cstdint>
#include <string>

void ConsoleWrite(const std::string& text);
void ConsoleWriteLn(const std::string& text = "");

constexpr int ConsoleColumns = 80;
constexpr int ConsoleRows = 25;
const char* ConsoleCells();   // ConsoleColumns * ConsoleRows characters
uint64_t ConsoleGeneration(); // grows with every change
