// Keyboard input on the game's screens: every key wait goes through these.
#pragma once

void ReadKeyCode();  // one bare poll into KeyCode (255 = none)
void PollKey();      // one poll, then F3 (a new colour scheme) and one idle step
void DrainKeys();    // reads and throws away every waiting key
void WaitKey();      // waits for one key, then drains
void ConfirmQuit();  // "Quit?" over the question panel; sets QuitRequest on yes
