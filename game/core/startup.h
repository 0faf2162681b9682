// The start-up order, the command line and the end of the program.
#pragma once

void ReadCommandLine();
[[noreturn]] void EndProgram();  // graphics closed, music stopped, exit code 0
