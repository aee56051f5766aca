/*
 * Pushes a wait cursor and pops it once: m_active makes a second restore(), such as the
 * destructor's, do nothing.
 */
#include "busycursor.h"

#include <QApplication>
#include <QCursor>

namespace cb {

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    restore();
}

void BusyCursor::restore()
{
    if (!m_active) return;
    m_active = false;
    QApplication::restoreOverrideCursor();
}

} // namespace cb
