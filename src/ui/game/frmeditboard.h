#pragma once

#include "boardtypes.h"
#include "boardview.h"

#include <QDialog>

#include <array>
#include <optional>
#include <string>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace cb {

class RecordBuffer;
struct AppContext;

// "Edit Board": sets up a position as the start of a game. Opening clears the cancelled flag
// and reads the record buffer: slot 0 the board as 64 digits (piece code + 3 per board index),
// slot 1 the side to move, slots 2 to 5 the game window's rotation, notation mode, notation
// shown and monochrome setting, which the editor draws its board with, as the game window
// draws its own.
//
// A click on a square places the chosen piece ("Empty" removes one); men are never placed on
// their final rank. "OK" accepts a board with at least one piece and at most twelve a side;
// the window's close button runs the same checks, so a board outside those limits is never
// handed back. "Cancel" and Escape set the cancelled flag. Closing writes slot 0: the edited
// board when it was accepted and something was changed (a piece placed or the side to move
// chosen), with the side to move in slot 1; otherwise slot 0 is empty.
class frmEditBoard : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 108;

    // context is not owned and must outlive the dialog.
    explicit frmEditBoard(AppContext& context, QWidget* parent = nullptr);

    // A click on the square with that view index.
    void imgBoard_Click(int viewIndex);
    // "Clear Board": every playable square empty; the board does not count as changed by it.
    void clearBoard();
    // The piece a click places: 2, 3, -2, -3 or 0, as the option buttons choose it.
    void setPieceToPlace(PieceCode code);
    PieceCode pieceToPlace() const { return m_piece; }

    const Board& board() const { return m_board; }
    int sideToMove() const { return m_side; }
    bool isChanged() const { return m_changed; }
    BoardView& boardView() { return m_view; }

    // The checks of "OK": the message for a board without pieces or with more than twelve of
    // a side, nothing for a board that may be handed back.
    std::optional<std::string> limitsError() const;

    void done(int result) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void accepted();
    void RedrawChanged();

    AppContext& m_context;
    RecordBuffer& m_buffer;
    BoardView m_view;
    Board m_board{};
    int m_side = SideBlack;
    BoardLook m_look;
    PieceCode m_piece = piece::BlackMan;
    bool m_changed = false;

    QPushButton* m_cmdClearBoard = nullptr;
    QGroupBox* m_fraPieces = nullptr;
    std::array<QRadioButton*, 5> m_optPiece{};
    QGroupBox* m_fraSTM = nullptr;
    std::array<QRadioButton*, 2> m_optSTM{};
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};

} // namespace cb
