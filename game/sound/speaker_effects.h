// The speaker's effects: the answer tune (the step click is made by the walk).
#pragma once

void PlayAnswerTune();
