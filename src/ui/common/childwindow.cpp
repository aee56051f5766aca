/*
 * Has the window deleted once closed, and lets queryClose() decide whether it closes.
 */
#include "childwindow.h"

#include <QCloseEvent>

namespace cb {

ChildWindow::ChildWindow(AppContext& context, ChildKind kind, QWidget* parent)
    : QWidget(parent), m_context(context), m_kind(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void ChildWindow::closeEvent(QCloseEvent* event)
{
    // Reset first, so an earlier cancel does not count for this request.
    m_closeCancelled = false;
    if (queryClose())
        event->accept();
    else
        event->ignore();
}

} // namespace cb
