// "dorvex --help" and "dorvex --version": the one pair of parameters the game
// answers itself, printing and ending before anything starts. The DOS program
// ignored every parameter it did not know; these two are ours.
#pragma once

// When a parameter is exactly "--help" or "--version", prints the answer to the
// first of them on standard output and returns true (the caller ends with 0).
bool AnswerHelpOrVersion(int argc, char** argv);
