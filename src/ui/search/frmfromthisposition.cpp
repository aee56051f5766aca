/*
 * The variant of frmFromToPosition for FromToKind::From, adding just an object name and a title.
 */
#include "frmfromthisposition.h"

namespace cb {

frmFromThisPosition::frmFromThisPosition(AppContext& context, QWidget* anchor, QWidget* parent)
    : frmFromToPosition(context, FromToKind::From, anchor, parent)
{
    setObjectName(QStringLiteral("frmFromThisPosition"));
    setWindowTitle(tr("From this position..."));
}

} // namespace cb
