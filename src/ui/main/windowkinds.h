#pragma once

namespace cb {

class frmCrownbook;

// Registers every kind of child window, and the main window's own commands that belong to a
// feature, with the main window. main() calls it once, before the window is shown.
void registerWindowKinds(frmCrownbook& window);

} // namespace cb
