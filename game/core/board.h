// The floor: its tiles, their layers and the figure's moves.
#pragma once

void LayFloor();        // every tile 7 layers, drawn row by row
void WalkToAnswer();    // handles keys until the answer tile is reached or Esc is confirmed
void ThinMultiples();   // the tile under the figure and its multiples lose a layer
void ShowSoundPopup();  // F2 during a question
