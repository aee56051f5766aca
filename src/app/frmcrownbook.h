#pragma once

#include "startup.h"

#include <QMainWindow>

class QMdiArea;

namespace cb {

struct AppContext;

// The main window: a frame holding the child windows (game windows, lists) in its MDI area.
// Its load step is the program's start-up, its first activation may open child windows, and
// closing it closes every child window first and then writes the window placement.
class frmCrownbook : public QMainWindow {
    Q_OBJECT

public:
    // context is not owned and must outlive the window.
    frmCrownbook(AppContext& context, StartUpHooks hooks, QWidget* parent = nullptr);

    // The start-up; false when the program must end (the reason has been shown).
    bool load();

    QMdiArea* mdiArea() const { return m_mdiArea; }
    StartUp& startUp() { return m_startUp; }
    AppContext& context() { return m_context; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    AppContext& m_context;
    StartUp m_startUp;
    QMdiArea* m_mdiArea;
};

} // namespace cb
