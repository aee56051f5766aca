#pragma once

#include "boardtypes.h"
#include "notation.h"

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <array>
#include <utility>

class QFrame;
class QLabel;
class QWidget;

namespace cb {

class BoardPictures;

// How a board is shown: rotation and the notation of the square labels.
struct BoardLook {
    bool rotated = false;
    NotationMode mode = NotationMode::Standard;
    bool showNotation = true;
};

// The drawn board of the game window and the board editor: 64 square pictures (`imgBoard`,
// indexed by view index, 0 the bottom-left square) and 64 square labels (`lblNotation`), all
// made once by the constructor as children of the parent widget. It remembers the piece code
// last drawn on each board index, so a redraw touches only the squares that changed.
//
// The eight board pictures are scaled smoothly to the square size once per size, not on every
// draw. The labels let mouse clicks through to their square, so a click anywhere on a square
// counts as a click on its picture.
class BoardView : public QObject {
    Q_OBJECT

public:
    static constexpr int Margin = 8;    // pixels round the board
    static constexpr int MinSquare = 5; // the smallest square size
    static constexpr int Reserved = 97; // pixels kept beside the board for the move text
    // Square labels: never smaller than this many points, and left out on squares smaller
    // than MinLabelSquare pixels, where they would cover the piece.
    static constexpr int MinLabelPoints = 7;
    static constexpr int MinLabelSquare = 28;

    // The board's place in a window interior of `size` pixels: the square size, and the area
    // beside the board (right of it in a landscape window, W > H, else below it) that the
    // game window gives its move text and the board editor its buttons.
    struct Layout {
        int squareSize = MinSquare;
        bool landscape = false;
        QRect beside;
    };
    static Layout layoutFor(QSize interior);

    // pictures must outlive the view. The squares and labels are children of parent, which
    // owns them; the view is meant to be a member of that widget. Every picture starts as a
    // light square, every drawn code as 1 (unused).
    BoardView(const BoardPictures& pictures, QWidget& parent);

    // Places square v at (Margin + (v mod 8) * size, Margin + ((63 - v) / 8) * size) with its
    // label at its top-left corner, one pixel higher, in a serif font of max(size / 6,
    // MinLabelPoints) points, drawn with a thin outline of the opposite brightness so that it
    // reads on light and dark squares and pieces alike. A new size rescales the pictures.
    void place(int squareSize);
    int squareSize() const { return m_squareSize; }

    // Shows code on view index v with the label text: the picture of the code (monochrome
    // pictures for Black's pieces when monochrome is on); code 1 leaves the picture as it is.
    void DrawSquare(int viewIndex, PieceCode code, const QString& label);
    // Every playable square, or only those whose code differs from the one last drawn.
    void RedrawAll(const Board& board, const BoardLook& look);
    void RedrawChanged(const Board& board, const BoardLook& look);

    // Monochrome pictures for Black's pieces, and white label text (else the window-text
    // colour). The caller redraws.
    void setMonochrome(bool monochrome);
    bool monochrome() const { return m_monochrome; }

    // Frames the square at view index v as the selected piece; -1 removes the frame.
    void setSelectedView(int viewIndex);
    // Marks the from and to squares of the last move (view indexes) with a thin frame in two
    // tones, which shows on the colour and the monochrome pictures; -1 for either removes both.
    void setLastMoveViews(int fromView, int toView);
    std::pair<int, int> lastMoveViews() const { return m_lastMove; }
    QFrame* lastMoveFrame(int which) const { return m_lastMoveFrames[static_cast<std::size_t>(which)]; }

    PieceCode drawnCode(int boardIndex) const { return m_drawn[static_cast<std::size_t>(boardIndex)]; }
    QLabel* picture(int viewIndex) const { return m_pictures[static_cast<std::size_t>(viewIndex)]; }
    QLabel* label(int viewIndex) const { return m_labels[static_cast<std::size_t>(viewIndex)]; }
    // The board's area in the parent, margin excluded.
    QRect boardRect() const;

signals:
    // Any mouse button pressed on a square (a running replay stops).
    void squarePressed(int viewIndex, Qt::MouseButton button);
    // The left button pressed on a square.
    void squareClicked(int viewIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QPixmap& pictureFor(PieceCode code) const;
    void redraw(const Board& board, const BoardLook& look, bool onlyChanged);
    void placeSelection();
    void placeLastMove();
    bool labelsFit() const { return m_squareSize >= MinLabelSquare; }

    const BoardPictures& m_source;
    std::array<QLabel*, 64> m_pictures{};
    std::array<QLabel*, 64> m_labels{};
    std::array<PieceCode, 64> m_drawn{}; // by board index
    std::array<PieceCode, 64> m_shown{}; // by view index: the picture each square shows
    std::array<QPixmap, 8> m_scaled;     // the board pictures at the square size
    QFrame* m_selection = nullptr;
    int m_selectedView = -1;
    std::array<QFrame*, 2> m_lastMoveFrames{};
    std::pair<int, int> m_lastMove{-1, -1};
    int m_squareSize = 0;
    qreal m_ratio = 0; // device pixels per pixel the pictures were scaled for
    bool m_monochrome = false;
};

} // namespace cb
