/*
 * Fixes the shared from/to dialog to its "To" direction and gives it its own name and title.
 */
#include "frmtothisposition.h"

namespace cb {

frmToThisPosition::frmToThisPosition(AppContext& context, QWidget* anchor, QWidget* parent)
    : frmFromToPosition(context, FromToKind::To, anchor, parent)
{
    setObjectName(QStringLiteral("frmToThisPosition"));
    setWindowTitle(tr("To this position..."));
}

} // namespace cb
