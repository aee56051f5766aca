/*
 * Shows an 8 × 8 board as sibling widgets in a parent: pictures at the back, notation labels over
 * them, then frames for the last move and the selection. place sets the geometry and scales the
 * pictures, the redraw methods bring in piece codes, and eventFilter turns mouse presses into
 * signals. Positions on screen are view indexes, positions in a Board are board indexes, and
 * redraw translates between them. m_shown lets place restore the pictures without a Board, while
 * m_drawn lets RedrawChanged skip squares.
 */
#include "boardview.h"

#include "boardpictures.h"
#include "squares.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace cb {
namespace {

// A square label: its text filled in the label's text colour and outlined in the opposite
// brightness, one pixel wide, so that it reads on any square and piece, in any face.
class SquareLabel : public QLabel {
public:
    using QLabel::QLabel;

    // One more pixel on each side than the text needs, as room for the outline; paintEvent starts
    // the text one pixel in to match.
    QSize sizeHint() const override { return QLabel::sizeHint() + QSize(2, 2); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Replaces QLabel's own painting. The order matters: the 3-pixel outline pen is centred on the
    // glyph's edge and reaches 1.5 pixels out, then the fill and the 1-pixel pen cover the inner
    // half pixel, which leaves one pixel of outline showing.
    void paintEvent(QPaintEvent*) override
    {
        if (text().isEmpty()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = palette().color(QPalette::WindowText);
        // Lightness runs from 0 to 255, so white text gets a dark outline and black text a light
        // one.
        const QColor outline = fill.lightness() > 127 ? QColor(0, 0, 0, 200) : QColor(255, 255, 255, 220);
        QPainterPath path;
        // addText places the baseline, not the top, so the font's ascent is added to the one-pixel
        // offset.
        path.addText(QPointF(1, 1 + fontMetrics().ascent()), font(), text());
        // The glyph is filled and drawn over by a half-pixel pen in its own colour, so that the
        // thin strokes of a light serif face still cover whole pixels at small sizes; the outline
        // reaches one pixel beyond that.
        painter.strokePath(path, QPen(outline, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(path, fill);
        painter.strokePath(path, QPen(fill, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
};

} // namespace

// Fits eight squares and a margin on both sides, after keeping Reserved and one more margin free
// on the longer side. An interior of 800 × 600 is landscape: min(695, 600) - 16 = 584, so squares
// of 73, and the area beside starts at x = 600 and is 192 wide. Equal sides count as portrait. In
// a tiny interior the square stays at MinSquare and the area beside shrinks to zero, never below.
BoardView::Layout BoardView::layoutFor(QSize interior)
{
    const int w = interior.width();
    const int h = interior.height();
    Layout layout;
    layout.landscape = w > h;
    if (layout.landscape) {
        layout.squareSize = std::max((std::min(w - Reserved - Margin, h) - 2 * Margin) / 8, MinSquare);
        const int left = 8 * layout.squareSize + 2 * Margin;
        layout.beside = QRect(left, Margin, std::max(w - left - Margin, 0), std::max(h - 2 * Margin, 0));
    } else {
        layout.squareSize = std::max((std::min(h - Reserved - Margin, w) - 2 * Margin) / 8, MinSquare);
        const int top = 8 * layout.squareSize + 2 * Margin;
        layout.beside = QRect(Margin, top, std::max(w - 2 * Margin, 0), std::max(h - top - Margin, 0));
    }
    return layout;
}

// Widgets made later stand in front of earlier siblings, so the order of creation here is the
// stacking order until placeLastMove and placeSelection raise some of them.
BoardView::BoardView(const BoardPictures& pictures, QWidget& parent) : m_source(pictures)
{
    m_drawn.fill(piece::Unused);
    m_shown.fill(piece::Unused);
    for (int v = 0; v < 64; ++v) {
        auto* picture = new QLabel(&parent);
        picture->setObjectName(QStringLiteral("imgBoard%1").arg(v));
        // Lets the view see clicks on plain QLabels; eventFilter finds the square by the picture's
        // address.
        picture->installEventFilter(this);
        m_pictures[static_cast<std::size_t>(v)] = picture;
    }
    // Made after the pictures, so each label stands in front of its square.
    for (int v = 0; v < 64; ++v) {
        auto* label = new SquareLabel(&parent);
        label->setObjectName(QStringLiteral("lblNotation%1").arg(v));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->hide();
        m_labels[static_cast<std::size_t>(v)] = label;
    }
    m_selection = new QFrame(&parent);
    m_selection->setObjectName(QStringLiteral("selectedSquare"));
    m_selection->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_selection->setStyleSheet(
        QStringLiteral("QFrame { border: 2px solid rgb(255, 214, 0); background: transparent; }"));
    m_selection->hide();
    // Behind the selection frame: a dark line outside a light one, seen on every picture.
    for (std::size_t i = 0; i < m_lastMoveFrames.size(); ++i) {
        auto* frame = new QFrame(&parent);
        frame->setObjectName(i == 0 ? QStringLiteral("lastMoveFrom") : QStringLiteral("lastMoveTo"));
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The second rule matches a frame inside a frame, which gives the inner one its light
        // border.
        frame->setStyleSheet(QStringLiteral(
            "QFrame { border: 2px solid rgb(20, 40, 120); background: transparent; }"
            "QFrame > QFrame { border: 2px solid rgb(120, 200, 255); }"));
        auto* inner = new QFrame(frame);
        inner->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->setObjectName(QStringLiteral("inner"));
        frame->hide();
        m_lastMoveFrames[i] = frame;
    }
    // Needs the labels made above, since it colours each of them and reads their parent's palette.
    setMonochrome(false);
    // m_squareSize and m_ratio are still 0, so this first call is sure to fill m_scaled.
    place(MinSquare);
}

QRect BoardView::boardRect() const
{
    return QRect(Margin, Margin, 8 * m_squareSize, 8 * m_squareSize);
}

const QPixmap& BoardView::pictureFor(PieceCode code) const
{
    const BoardPicture picture = pictureOf(code, m_monochrome);
    return m_scaled[static_cast<std::size_t>(picture)];
}

void BoardView::place(int squareSize)
{
    squareSize = std::max(squareSize, MinSquare);
    // The ratio is compared as well as the size, so a call after a move to a screen of another
    // density scales the pictures afresh.
    const qreal ratio = m_pictures[0]->devicePixelRatioF();
    if (squareSize != m_squareSize || ratio != m_ratio) {
        m_squareSize = squareSize;
        m_ratio = ratio;
        // Scaled once per size, in device pixels: the smooth scaling averages the large
        // drawings down, so small squares keep their shapes instead of the speckles a
        // per-paint stretch gives.
        const int pixels = std::max(qRound(squareSize * ratio), 1);
        for (int i = 0; i < BoardPictures::Count; ++i) {
            const QPixmap& source = m_source[static_cast<BoardPicture>(i)];
            QPixmap& scaled = m_scaled[static_cast<std::size_t>(i)];
            scaled = source.isNull()
                         ? QPixmap()
                         : source.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Makes the pixmap count in logical pixels again: a square of 40 at ratio 1.5 is
            // scaled to 60 device pixels and still fills just 40.
            scaled.setDevicePixelRatio(ratio);
        }
    }

    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPointSize(std::max(squareSize / 6, MinLabelPoints));
    for (int v = 0; v < 64; ++v) {
        QLabel* picture = m_pictures[static_cast<std::size_t>(v)];
        // Rows are counted from the top, while view indexes start at the bottom. With squares of
        // 40, v = 0 is column 0, row 63 / 8 = 7, at (8, 288); v = 63 is column 7, row 0, at (288,
        // 8).
        const QRect square(Margin + (v % 8) * squareSize, Margin + ((63 - v) / 8) * squareSize, squareSize,
                           squareSize);
        picture->setGeometry(square);
        picture->setPixmap(pictureFor(m_shown[static_cast<std::size_t>(v)]));
        QLabel* label = m_labels[static_cast<std::size_t>(v)];
        label->setFont(font);
        label->adjustSize();
        label->move(square.left(), square.top() - 1);
        label->setVisible(labelsFit() && !label->text().isEmpty());
    }
    // Both copy the geometry of the pictures, so they run after the loop has moved them.
    placeLastMove();
    placeSelection();
}

// Records the code in m_shown, so that place can show it again, but not in m_drawn, which redraw
// alone updates.
void BoardView::DrawSquare(int viewIndex, PieceCode code, const QString& label)
{
    if (code != piece::Unused) {
        QLabel* picture = m_pictures[static_cast<std::size_t>(viewIndex)];
        picture->setPixmap(pictureFor(code));
        m_shown[static_cast<std::size_t>(viewIndex)] = code;
    }
    QLabel* text = m_labels[static_cast<std::size_t>(viewIndex)];
    text->setText(label);
    text->adjustSize();
    text->setVisible(labelsFit() && !label.isEmpty());
}

// Skips board squares that are not playable. m_shown goes by view index and m_drawn by board
// index, so both v and b are needed here.
void BoardView::redraw(const Board& board, const BoardLook& look, bool onlyChanged)
{
    for (int v = 0; v < 64; ++v) {
        const int b = viewToBoard(v, look.rotated);
        if (!isPlayable(b)) continue;
        const PieceCode code = board[static_cast<std::size_t>(b)];
        // Compares the piece code alone. A change of rotation, notation or monochrome passes
        // unnoticed, so it takes RedrawAll to show it.
        if (onlyChanged && code == m_drawn[static_cast<std::size_t>(b)]) continue;
        DrawSquare(v, code,
                   look.showNotation ? QString::fromStdString(NotationText(b, look.mode)) : QString());
        m_drawn[static_cast<std::size_t>(b)] = code;
    }
}

void BoardView::RedrawAll(const Board& board, const BoardLook& look)
{
    redraw(board, look, false);
}

void BoardView::RedrawChanged(const Board& board, const BoardLook& look)
{
    redraw(board, look, true);
}

void BoardView::setMonochrome(bool monochrome)
{
    m_monochrome = monochrome;
    // This recolours the labels at once, while the pictures follow only when pictureFor is next
    // asked for them.
    const QColor colour = monochrome ? QColor(255, 255, 255)
                                     : m_labels[0]->parentWidget()->palette().color(QPalette::WindowText);
    for (QLabel* label : m_labels) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
}

void BoardView::setSelectedView(int viewIndex)
{
    // Any index outside 0-63 is stored as -1, which placeSelection takes as no selection.
    m_selectedView = viewIndex >= 0 && viewIndex < 64 ? viewIndex : -1;
    placeSelection();
}

void BoardView::setLastMoveViews(int fromView, int toView)
{
    // Both squares must be valid, or neither is marked.
    const bool valid = fromView >= 0 && fromView < 64 && toView >= 0 && toView < 64;
    m_lastMove = valid ? std::make_pair(fromView, toView) : std::make_pair(-1, -1);
    placeLastMove();
}

void BoardView::placeLastMove()
{
    const int views[] = {m_lastMove.first, m_lastMove.second};
    for (std::size_t i = 0; i < m_lastMoveFrames.size(); ++i) {
        QFrame* frame = m_lastMoveFrames[i];
        if (views[i] < 0) {
            frame->hide();
            continue;
        }
        const QRect square = m_pictures[static_cast<std::size_t>(views[i])]->geometry();
        frame->setGeometry(square);
        // The inner frame's place is relative to the outer one, just inside its 2-pixel border: on
        // a square of 40 it is 36 × 36 at (2, 2).
        if (auto* inner = frame->findChild<QFrame*>(QStringLiteral("inner")))
            inner->setGeometry(2, 2, square.width() - 4, square.height() - 4);
        // raise() puts the frame in front of all its siblings, labels included, which is why those
        // are raised again after the loop.
        frame->raise();
        frame->show();
    }
    // The labels stay readable in front of the frames, the selection in front of both.
    for (QLabel* label : m_labels) label->raise();
    if (m_selectedView >= 0) m_selection->raise();
}

void BoardView::placeSelection()
{
    if (m_selectedView < 0) {
        m_selection->hide();
        return;
    }
    m_selection->setGeometry(m_pictures[static_cast<std::size_t>(m_selectedView)]->geometry());
    m_selection->raise();
    m_selection->show();
}

// Handles presses on the 64 pictures and passes on everything else. The picture's position in
// m_pictures is the view index. squarePressed goes out first and for any button, squareClicked
// after it for the left one only.
bool BoardView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    const auto found = std::find(m_pictures.begin(), m_pictures.end(), watched);
    if (found == m_pictures.end()) return QObject::eventFilter(watched, event);
    const int v = static_cast<int>(found - m_pictures.begin());
    // A quick second click on the same square arrives as a double click; it is a click all the same.
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    emit squarePressed(v, button);
    if (button == Qt::LeftButton) emit squareClicked(v);
    // The press ends here, so the picture does not handle it and it does not travel on to the
    // parent widget.
    return true;
}

} // namespace cb
