// The screen frame, the bevelled panels and the layout of the play screen.
#pragma once

void DrawPanel(int x1, int y1, int x2, int y2);
void DrawScreenFrame();
void DrawPlayScreen();  // also sets TileSize and BoardOffset for BoardSize
void ShowQuestion();    // the question panel with QuestionText
