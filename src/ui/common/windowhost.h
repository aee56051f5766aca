#pragma once

#include "childwindow.h"

#include <QList>
#include <QString>

class QWidget;

namespace cb {

// What windows ask of the main window: open further child windows, set the status line,
// and a parent for their dialogs. The main window implements it; widget tests may use a
// small host of their own.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // Opens a new child window of that kind, shows it in the main window and activates it.
    // The new window reads what it needs from the record buffer while it is made (a game
    // window its game number in slot 0, a games list its hit list and ply list in slots 0
    // and 1). Returns nullptr when that kind cannot be opened.
    virtual ChildWindow* openChild(ChildKind kind) = 0;

    // Sets the status line and repaints it at once.
    virtual void SetStatus(const QString& text) = 0;

    // The main window, as the parent of dialogs and the frame CentreForm centres them over.
    virtual QWidget* mainWidget() = 0;

    // The open child windows, in the main window's order.
    virtual QList<ChildWindow*> childWindows() const = 0;

    // Brings the child to the front of the other child windows and makes it the active one
    // (a game window does so before it asks whether to save). A host without child frames
    // does nothing.
    virtual void activateChild(ChildWindow& child) { (void)child; }
};

} // namespace cb
