#pragma once

#include <QRect>

#include <optional>

class QWidget;

namespace cb {

// Where a dialog goes before it is shown: centred over the main window when that is visible
// (mainWindow set), otherwise centred on the screen; then pulled back onto the screen. A
// window wider or taller than the screen keeps its left or top edge on the screen, so its
// caption bar stays reachable. All rectangles are in the same (pixel) coordinates; the
// result has the size of `window`.
QRect CentreForm(const QRect& window, const std::optional<QRect>& mainWindow, const QRect& screen);

// `window` moved left and up as far as needed to lie whole on the screen; one larger than the
// screen keeps its left or top edge on it.
QRect KeepOnScreen(const QRect& window, const QRect& screen);

// Moves `window` by the rule above. The main window defaults to the top-level window of
// window's parent; it counts only while visible and not minimised. The screen is the
// available area of the main window's screen, else of the window's own screen.
void CentreForm(QWidget& window, const QWidget* mainWindow = nullptr);

} // namespace cb
