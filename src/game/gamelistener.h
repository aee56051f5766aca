#pragma once

namespace cb {

// What a game window learns from its GameDocument so that it can redraw. Every method does
// nothing by default; a document works with no listener at all (the imports). The listener
// reads what it needs from the document when called; the document builds the move text and
// the board only when they are read.
class GameListener {
public:
    virtual ~GameListener() = default;

    // The board changed: redraw the squares whose code differs from what was drawn.
    virtual void squaresChanged() {}
    // Rotation or notation changed: redraw every playable square and its label.
    virtual void allSquaresChanged() {}
    // The move text was rebuilt (moves, annotations, information or notation changed).
    virtual void moveTextChanged() {}
    // The current entry changed, so the highlighted part of the move text did.
    virtual void highlightChanged() {}
    // The game number, the modified flag or the players changed.
    virtual void captionChanged() {}
    // The move text should show its highlight without a blinking caret.
    virtual void hideCaret() {}
    // A replay started or stopped: the window runs its replay timer while it runs and calls
    // GameDocument::replayTick() at every tick.
    virtual void replayStateChanged(bool /*running*/) {}
    // What undo or redo can do changed (GameDocument::canUndo, canRedo).
    virtual void undoStateChanged() {}
};

} // namespace cb
