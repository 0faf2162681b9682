// The scenario runner and the autopilot of the sound scenarios, built into
// this test program too: recordings are made of planned games.
#include "sound_scenario/autopilot.cpp"
#include "sound_scenario/scenario.cpp"
