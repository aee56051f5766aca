#include "windowkinds.h"

#include "frmcrownbook.h"

namespace cb {

// Each window kind registers itself here, one line per kind
// (window.registerChildKind(ChildKind::..., factory)); the main window's feature commands
// (File > Import, Repair and Compact, Change Database, Help > Statistics) are filled here too.
void registerWindowKinds(frmCrownbook& window)
{
    (void)window;
}

} // namespace cb
