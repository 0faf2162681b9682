// The summary after a game: the record updated, sorted and saved, then shown.
#pragma once

void ShowGameSummary();
