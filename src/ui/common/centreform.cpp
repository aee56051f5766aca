#include "centreform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace cb {

QRect CentreForm(const QRect& window, const std::optional<QRect>& mainWindow, const QRect& screen)
{
    const QRect& over = mainWindow ? *mainWindow : screen;
    const int left = over.left() + (over.width() - window.width()) / 2;
    const int top = over.top() + (over.height() - window.height()) / 2;
    return KeepOnScreen(QRect(QPoint(left, top), window.size()), screen);
}

QRect KeepOnScreen(const QRect& window, const QRect& screen)
{
    int left = window.left();
    int top = window.top();
    // The far edge is pulled in first and the near edge second, so that a window larger than
    // the screen ends with its left and top edges on the screen rather than beyond them.
    if (left + window.width() > screen.left() + screen.width())
        left = screen.left() + screen.width() - window.width();
    if (left < screen.left()) left = screen.left();
    if (top + window.height() > screen.top() + screen.height())
        top = screen.top() + screen.height() - window.height();
    if (top < screen.top()) top = screen.top();

    return QRect(QPoint(left, top), window.size());
}

void CentreForm(QWidget& window, const QWidget* mainWindow)
{
    if (!mainWindow && window.parentWidget()) mainWindow = window.parentWidget()->window();

    std::optional<QRect> over;
    if (mainWindow && mainWindow->isVisible() && !mainWindow->isMinimized())
        over = mainWindow->frameGeometry();

    const QScreen* screen = mainWindow ? mainWindow->screen() : window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;

    // A window that has not been shown yet has not been laid out either: take the size its
    // layout will give it.
    if (!window.testAttribute(Qt::WA_Resized) && !window.isVisible()) window.adjustSize();

    const QRect placed = CentreForm(QRect(window.pos(), window.size()), over, screen->availableGeometry());
    window.move(placed.topLeft());
}

} // namespace cb
