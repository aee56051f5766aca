#include "frmcrownbook.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>

namespace cb {

frmCrownbook::frmCrownbook(AppContext& context, StartUpHooks hooks, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_startUp(context, std::move(hooks)),
      m_mdiArea(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmCrownbook"));
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* exit = file->addAction(tr("E&xit"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("mnuFileExit"));

    // The design size, kept when the settings file holds no usable placement.
    resize(800, 600);
}

bool frmCrownbook::load()
{
    return m_startUp.load(*this);
}

bool frmCrownbook::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && !m_startUp.activated()) m_startUp.activate();
    return QMainWindow::event(event);
}

void frmCrownbook::closeEvent(QCloseEvent* event)
{
    // Each child window gets its own close request first; one that refuses (a game window
    // whose user chose to keep it) keeps the program running.
    m_mdiArea->closeAllSubWindows();
    if (!m_mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    m_startUp.shutdown(*this);
    event->accept();
}

} // namespace cb
