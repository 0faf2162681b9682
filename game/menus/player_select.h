// Player selection: the name dialog, the player list and the two title drawings.
#pragma once

void SelectPlayer();
void ShowPlayerList();
void DrawTitleBanner();
void DrawPanelTitle(int x, int y);
