// Levels, the reaction after each answer and the end of a level.
#pragma once

void PlayLevel();
void ShowReaction();
void ShowLevelPassed();
void RunGame();  // levels until the player leaves with Esc
