#pragma once

#include "gamedocument.h"

#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace cb {

// The move text of a game window (`txtMoves`): the information text and every move with its
// variations, markers and comments, which typing cannot change. Its keys are the move
// commands (Home, End, Left/Up, Right/Down, Delete); every other key is swallowed, apart from
// the copy shortcut, which copies the highlighted move. A left click asks for the move under
// the mouse, a double click is reported on its own. The current move is shown as a
// selection, with no blinking caret and in the same colours whether or not the box has the
// focus.
//
// The game's texts are UTF-8 and their offsets count bytes; the box converts them to and
// from its own character positions, so comments in any language keep their moves in place.
class MoveTextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MoveTextBox(QWidget* parent = nullptr);

    // Shows the text (UTF-8).
    void setMoveText(const std::string& text);
    // Selects the byte range [start, end) with the cursor at start, and scrolls it into view.
    void highlightBytes(TextSpan span);
    // The byte offset of the text cursor, and of the character under a point of the viewport.
    int cursorByteOffset() const;
    int byteOffsetAt(const QPoint& viewportPoint) const;

signals:
    void moveKey(cb::GameDocument::MoveKey key);
    // The left button pressed in the text at this byte offset.
    void clickedAt(int byteOffset);
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int toPosition(int byteOffset) const;
    int toByteOffset(int position) const;

    // For a text that is not plain ASCII: the byte offset at which each character position
    // starts (one entry more than there are positions). Empty when bytes and positions agree.
    std::vector<int> m_byteAt;
};

} // namespace cb
