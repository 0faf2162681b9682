// The main menu between games.
#pragma once

void MainMenu();  // returns to start a game; "5 quit" ends the program
