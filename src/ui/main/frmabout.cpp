/*
 * Shows the program's name and version beside a king that swings from side to side. The
 * constructor draws all the frames once, and a timer then steps through a fixed sequence of them,
 * swapping the label's picture without painting anew. The timer is tied to the show and hide
 * events, so it runs only while the dialog is shown.
 */
#include "frmabout.h"

#include "centreform.h"
#include "toolbaricons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace cb {

namespace {

// In device-independent pixels; drawFrame() scales it for the screen.
constexpr int FrameSide = 40;

// How far the king is turned in each frame: 0 faces the viewer, 1-3 turn it towards its
// right-hand edge, 4-6 the same towards the left.
constexpr std::array<double, frmAbout::FrameCount> FrameTurn{0.0, 32.0, 58.0, 80.0, -32.0, -58.0, -80.0};

// The frame shown at each step: out to one side and back through the front, then the same on the
// other. The last entry, 4, is next to frame 0, so the loop closes without a jump.
constexpr std::array<int, frmAbout::StepCount> FrameSequence{0, 1, 2, 3, 2, 1, 0, 4, 5, 6, 5, 4};

// Draws at the screen's real resolution: at a ratio of 1.5 the pixmap is 60 pixels wide, while the
// painter still works in units of 40.
QPixmap drawFrame(int frame, qreal pixelRatio)
{
    const int side = qRound(FrameSide * pixelRatio);
    QPixmap pixmap(side, side);
    // Must be set before the painter is opened, which takes its scale from the pixmap.
    pixmap.setDevicePixelRatio(pixelRatio);
    // A new pixmap has undefined content, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // The margin of 1 on each side leaves room for the outline's edge.
    paintKing(p, QRectF(1, 1, FrameSide - 2, FrameSide - 2), FrameTurn[static_cast<std::size_t>(frame)]);
    return pixmap;
}

} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("About");
    setWindowIcon(programIcon());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Taken once, so the frames keep this resolution if the dialog moves to another screen.
    const qreal ratio = devicePixelRatioF();
    for (int f = 0; f < FrameCount; ++f) m_imgSpin[static_cast<std::size_t>(f)] = drawFrame(f, ratio);

    m_imgAnimation = new QLabel(this);
    m_imgAnimation->setObjectName("imgAnimation");
    m_imgAnimation->setFixedSize(FrameSide, FrameSide);

    m_lbCrownbook = new QLabel("Crownbook", this);
    m_lbCrownbook->setObjectName("lbCrownbook");
    QFont nameFont = m_lbCrownbook->font();
    nameFont.setPointSize(18);
    nameFont.setBold(true);
    nameFont.setItalic(true);
    m_lbCrownbook->setFont(nameFont);
    m_lbCrownbook->setAlignment(Qt::AlignCenter);
    QPalette namePalette = m_lbCrownbook->palette();
    namePalette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_lbCrownbook->setPalette(namePalette);

    const QString version =
        QStringLiteral("Version %1.%2.%3").arg(CB_VERSION_MAJOR).arg(CB_VERSION_MINOR).arg(CB_VERSION_PATCH);
    m_lblVersion = new QLabel(version, this);
    m_lblVersion->setObjectName("lblVersion");
    QFont versionFont = m_lblVersion->font();
    versionFont.setPointSizeF(9.75);
    versionFont.setBold(true);
    m_lblVersion->setFont(versionFont);
    m_lblVersion->setAlignment(Qt::AlignCenter);

    m_cmdOK = new QPushButton("OK", this);
    m_cmdOK->setObjectName("cmdOK");
    m_cmdOK->setDefault(true);
    m_cmdOK->setMinimumWidth(81);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(m_lbCrownbook);
    names->addWidget(m_lblVersion);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(m_imgAnimation, 0, Qt::AlignVCenter);
    top->addLayout(names, 1);
    top->addSpacing(FrameSide); // balances the picture, so the texts stay centred in the window

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Ties the window to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_timAnimation.setInterval(IntervalMs);
    connect(&m_timAnimation, &QTimer::timeout, this, &frmAbout::advance);

    showFrame();
    // The size must be settled before CentreForm places the window by it.
    adjustSize();
    CentreForm(*this);
}

// Accepts any step, negative ones included. C++ gives -1 % 12 as -1; adding 12 makes 11, which is
// frame 4, the one before the start.
int frmAbout::frameAt(int step)
{
    return FrameSequence[static_cast<std::size_t>(((step % StepCount) + StepCount) % StepCount)];
}

const QPixmap& frmAbout::framePicture(int frame) const
{
    return m_imgSpin.at(static_cast<std::size_t>(frame));
}

QPixmap frmAbout::shownPicture() const
{
    return m_imgAnimation->pixmap();
}

void frmAbout::advance()
{
    // Wraps to 0 after the last step, so the counter never grows past the sequence.
    m_step = (m_step + 1) % StepCount;
    showFrame();
}

void frmAbout::showFrame()
{
    m_imgAnimation->setPixmap(m_imgSpin[static_cast<std::size_t>(frame())]);
}

void frmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The step is not reset, so a dialog shown again goes on from the frame where it stopped.
    m_timAnimation.start();
}

void frmAbout::hideEvent(QHideEvent* event)
{
    m_timAnimation.stop();
    QDialog::hideEvent(event);
}

} // namespace cb
