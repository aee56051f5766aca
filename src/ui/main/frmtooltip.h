#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace cb {

// The toolbar's tooltip window: a borderless window holding one label with a single-line
// border on a pale yellow background, sized to its text. It is shown without taking the focus
// from the main window and hides itself after two seconds. The main window decides where it
// goes (placement) and when it is hidden by a mouse move off the buttons.
class frmTooltip : public QWidget {
    Q_OBJECT

public:
    static constexpr int HideAfterMs = 2000;

    explicit frmTooltip(QWidget* parent = nullptr);

    // Where the tooltip of a button goes, in screen pixels: left = main window left + button
    // left + 270 − 36 twips, top = main window top + toolbar height + 675 twips, with the main
    // window's outer top-left corner, the button's left inside the toolbar strip and the
    // strip's height all in pixels (15 twips each). The twips offsets are rounded to pixels.
    static QPoint placement(const QPoint& mainWindowTopLeft, int buttonLeft, int toolbarHeight);

    // The mouse is over toolbar button `index`: nothing when the tooltip is visible and already
    // shows that button; otherwise it hides, takes `text`, moves to `topLeft` at once, shows
    // in front without activating and (re)starts the hide timer.
    void showForButton(int index, const QString& text, const QPoint& topLeft);

    // Hides the tooltip and stops its timer (mouse moved off the buttons, shutdown).
    void hideTooltip();

    // The button shown last, −1 before the first.
    int lastButton() const { return m_lastButton; }
    QString text() const;

    // timTooltip: single-shot, 2000 ms; its timeout hides the tooltip.
    QTimer& timer() { return m_timTooltip; }

private:
    QLabel* m_lblTooltip = nullptr;
    QTimer m_timTooltip;
    int m_lastButton = -1;
};

} // namespace cb
