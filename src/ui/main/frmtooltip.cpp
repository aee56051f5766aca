/*
 * Reuses one window and one label for the toolbar buttons' tooltips. showForButton() fills, sizes
 * and places the window and starts the timer, whose timeout leads to hideTooltip(). Hiding leaves
 * m_lastButton as it was, so it has to be read together with the visibility.
 */
#include "frmtooltip.h"

#include "mainmenus.h"

#include <QLabel>

namespace cb {

frmTooltip::frmTooltip(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QString());

    m_lblTooltip = new QLabel(this);
    m_lblTooltip->setObjectName("lblTooltip");
    m_lblTooltip->move(0, 0);
    m_lblTooltip->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_lblTooltip->setLineWidth(1);
    m_lblTooltip->setMargin(2);
    m_lblTooltip->setAutoFillBackground(true);
    QPalette palette = m_lblTooltip->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 128));
    palette.setColor(QPalette::WindowText, Qt::black);
    m_lblTooltip->setPalette(palette);

    m_timTooltip.setSingleShot(true);
    m_timTooltip.setInterval(HideAfterMs);
    connect(&m_timTooltip, &QTimer::timeout, this, &frmTooltip::hideTooltip);
}

QPoint frmTooltip::placement(const QPoint& mainWindowTopLeft, int buttonLeft, int toolbarHeight)
{
    // With a button of 270 twips, 234 twips are 15.6 pixels, rounded to 16, and 675 twips are 45:
    // a main window at (100, 50), a button at 46 and a strip 28 high give (162, 123).
    return {mainWindowTopLeft.x() + buttonLeft + twipsToPixels(ToolbarButtonTwips - 36),
            mainWindowTopLeft.y() + toolbarHeight + twipsToPixels(675)};
}

void frmTooltip::showForButton(int index, const QString& text, const QPoint& topLeft)
{
    // Returns before the timer is restarted, so a mouse resting on one button does not keep its
    // tooltip up beyond the two seconds.
    if (isVisible() && index == m_lastButton) return;
    m_lastButton = index;
    hide();
    m_lblTooltip->setText(text);
    m_lblTooltip->adjustSize();
    resize(m_lblTooltip->size());
    move(topLeft);
    // A tooltip window stays above the other windows by its kind; showing it again after the
    // hide above is what brings it to the front.
    show();
    m_timTooltip.start();
}

void frmTooltip::hideTooltip()
{
    m_timTooltip.stop();
    hide();
}

QString frmTooltip::text() const
{
    return m_lblTooltip->text();
}

} // namespace cb
