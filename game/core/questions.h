// Questions: an answer tile chosen first, then a sum, difference, product or
// quotient that gives it; shown with the progress panel.
#pragma once

void AskQuestion();
