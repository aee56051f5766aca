#pragma once

#include <QDialog>
#include <QPixmap>
#include <QTimer>

#include <array>

class QLabel;
class QPushButton;

namespace cb {

// The About window: the program name, its version and a small animation of a draughts king
// rocking on its edge. Shown modally as the start-up banner and by Help > "&About...". The
// animation runs only while the window is shown.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    static constexpr int FrameCount = 7;
    static constexpr int StepCount = 12;
    static constexpr int IntervalMs = 60;

    explicit frmAbout(QWidget* parent = nullptr);

    // The frame shown at animation step 0-11: 0, 1, 2, 3, 2, 1, 0, 4, 5, 6, 5, 4.
    static int frameAt(int step);

    // The current animation step (0 when the window opens) and the frame it shows.
    int step() const { return m_step; }
    int frame() const { return frameAt(m_step); }

    // The seven 40 × 40 frame pictures (imgSpin) and the shown picture (imgAnimation).
    const QPixmap& framePicture(int frame) const;
    QPixmap shownPicture() const;

    const QTimer& timer() const { return m_timAnimation; }

public slots:
    // One tick of the animation timer: the next step (after 11 comes 0) and its frame.
    void advance();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showFrame();

    std::array<QPixmap, FrameCount> m_imgSpin;
    QLabel* m_imgAnimation = nullptr;
    QLabel* m_lbCrownbook = nullptr;
    QLabel* m_lblVersion = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QTimer m_timAnimation;
    int m_step = 0;
};

} // namespace cb
