#pragma once

namespace cb {

class frmGame;

// Game > Find > "From this position..." and "To this position..." of a game window: the
// position on its board is looked up in the position index; when no stored game holds it the
// user is told "This position does not occur in any other games." ("Information"), otherwise
// the result window opens modally at the window's move text, and a game chosen there opens in
// a new game window at the position. An engine error is shown with "Error!".
void FromThisPosition(frmGame& window);
void ToThisPosition(frmGame& window);

} // namespace cb
