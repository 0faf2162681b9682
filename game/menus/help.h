// The help panel, over the main menu or a game.
#pragma once

void ShowHelp();
