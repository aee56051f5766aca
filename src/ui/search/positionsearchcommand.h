#pragma once

#include "positionsearch.h"

namespace cb {

class frmGame;
class Prompter;
class frmSearchStatus;

// The game window's searches, Game > Find: "&Position" (selection 140), "Run-&Up" (141),
// "&Mask" (142) and "&Similar" (143). Each searches the position on the window's board and
// opens a new games list restricted to the games found (slot 0 of the record buffer the hit
// list, slot 1 the ply list, slot 2 what the list is: " (position search)", " (run-up: 11-15
// 23-19)", " (mask)", " (similar, threshold 2)"), or tells that nothing was found. An engine error is shown
// with the engine's message and ends the search.

// Runs the search of selection 140-143 on the window; false for any other selection.
bool RunPositionSearch(frmGame& window, int selection);

void FindPosition(frmGame& window);
void FindRunUp(frmGame& window);
// The scans run under the "Search Status" window; the similarity scan first asks for its
// threshold ("Define 'Similarity' Threshhold") and stops when that is cancelled.
void FindMask(frmGame& window);
void FindSimilar(frmGame& window);

// The scans themselves, run by the status window on the searching game window.
SearchOutcome FindMaskDoIt(frmGame& window, frmSearchStatus& status);
SearchOutcome FindSimilarDoIt(frmGame& window, frmSearchStatus& status, int threshold);

// "Maximum number of hits reached!" under "Search Aborted!" (exclamation icon).
void MaxHits(Prompter& prompter);

} // namespace cb
