/*
 * Lets the user build a position by clicking pieces onto a board, and returns it through the
 * record buffer it was opened with. The constructor builds the controls, sizes the dialog around
 * them and then reads slots 0 to 5 into the working state. Clicks change m_board, m_side and
 * m_piece, while m_changed records whether there is anything to hand back. OK and the close button
 * both have to pass limitsError, and Cancel bypasses it. The three ways meet in done, which reads
 * the cancelled flag, so the flag must be set before done is called.
 */
#include "frmeditboard.h"

#include "appcontext.h"
#include "centreform.h"
#include "prompter.h"
#include "recordbuffer.h"
#include "squares.h"
#include "windowhost.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace cb {

namespace {

// The pieces of optPiece(0) to optPiece(4).
constexpr std::array<PieceCode, 5> PieceOptions{piece::BlackMan, piece::BlackKing, piece::WhiteMan,
                                                piece::WhiteKing, piece::Empty};

// A board without pieces: empty playable squares, light squares unused.
Board emptyBoard()
{
    Board board{};
    for (int i = 0; i < 64; ++i)
        board[static_cast<std::size_t>(i)] = isPlayable(i) ? piece::Empty : piece::Unused;
    return board;
}

// Builds a titled box with the hint on top; the caller adds its option buttons through the frame's
// layout. The white palette colour shows because autoFillBackground paints the box with it. Word
// wrap makes the hint's height depend on its width, which the constructor allows for when it sizes
// the column.
QGroupBox* whiteFrame(const QString& title, const QString& hint, QWidget* parent)
{
    auto* frame = new QGroupBox(title, parent);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, Qt::white);
    frame->setPalette(palette);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->setSpacing(2);
    auto* label = new QLabel(hint, frame);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addSpacing(4);
    return frame;
}

} // namespace

frmEditBoard::frmEditBoard(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_buffer(context.buffer), m_view(context.pictures, *this)
{
    setObjectName(QStringLiteral("frmEditBoard"));
    setWindowTitle(tr("Edit Board"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The controls beside the board, top to bottom as designed.
    auto* column = new QWidget(this);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    m_cmdClearBoard = new QPushButton(tr("Clear Board"), column);
    m_cmdClearBoard->setObjectName(QStringLiteral("cmdClearBoard"));
    stack->addWidget(m_cmdClearBoard);

    m_fraPieces = whiteFrame(tr("Pieces"), tr("Click a square to place the following piece..."), column);
    m_fraPieces->setObjectName(QStringLiteral("fraPieces"));
    const QString pieceNames[] = {tr("Black Man"), tr("Black King"), tr("White Man"), tr("White King"),
                                  tr("Empty")};
    for (std::size_t k = 0; k < m_optPiece.size(); ++k) {
        auto* option = new QRadioButton(pieceNames[k], m_fraPieces);
        option->setObjectName(QStringLiteral("optPiece%1").arg(k));
        m_fraPieces->layout()->addWidget(option);
        // toggled fires for the button going off as well as for the one coming on, and the order
        // of the two does not matter because the off signal is ignored.
        connect(option, &QRadioButton::toggled, this, [this, k](bool on) {
            if (on) m_piece = PieceOptions[k];
        });
        m_optPiece[k] = option;
    }
    m_optPiece[0]->setChecked(true);
    stack->addWidget(m_fraPieces);

    m_fraSTM = whiteFrame(tr("Side To Move"), tr("Select the side to move next..."), column);
    m_fraSTM->setObjectName(QStringLiteral("fraSTM"));
    const QString sideNames[] = {tr("Black"), tr("White")};
    for (int k = 0; k < 2; ++k) {
        // Radio buttons exclude each other within one parent, so the separate frames keep the
        // choice of side independent of the choice of piece.
        auto* option = new QRadioButton(sideNames[k], m_fraSTM);
        option->setObjectName(QStringLiteral("optSTM%1").arg(k));
        m_fraSTM->layout()->addWidget(option);
        // Only the user's choice counts as a change, not the opening's own selection.
        connect(option, &QRadioButton::clicked, this, [this, k] {
            // The button's position is stored as the side, and the opening code uses m_side as an
            // index into m_optSTM. SideBlack and SideWhite must therefore stay 0 and 1, in the
            // order of sideNames.
            m_side = k;
            m_changed = true;
        });
        m_optSTM[static_cast<std::size_t>(k)] = option;
    }
    stack->addWidget(m_fraSTM);
    stack->addStretch();
    m_cmdOK = new QPushButton(tr("OK"), column);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(tr("Cancel"), column);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    stack->addWidget(m_cmdOK);
    stack->addWidget(m_cmdCancel);
    for (QPushButton* button : {m_cmdClearBoard, m_cmdOK, m_cmdCancel}) button->setMinimumHeight(33);

    QWidget* order[] = {m_cmdClearBoard, m_optPiece[0], m_optPiece[1], m_optPiece[2], m_optPiece[3],
                        m_optPiece[4],   m_optSTM[0],   m_optSTM[1],   m_cmdOK,       m_cmdCancel};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(m_cmdClearBoard, &QPushButton::clicked, this, &frmEditBoard::clearBoard);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmEditBoard::accepted);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmEditBoard::reject);
    connect(&m_view, &BoardView::squareClicked, this, &frmEditBoard::imgBoard_Click);

    // The design is 7950 x 6375 twips: a 425-pixel high interior gives 51-pixel squares; the
    // controls keep at least the 97 pixels beside the board that the layout rule reserves.
    // Word-wrapped hints would take any width they are offered: the column gets the width of
    // its widest button, and the height its wrapped texts need at that width.
    const int columnWidth =
        std::max(BoardView::Reserved, column->minimumSizeHint().width() + 2 * BoardView::Margin);
    const int height = std::max(425, column->heightForWidth(columnWidth) + 2 * BoardView::Margin);
    // Whole-number division: 410 pixels between the margins give squares of 51 and leave 2 pixels
    // over. The interior's width is then built from eight such squares, so it has no such
    // remainder.
    const int square = (height - 2 * BoardView::Margin) / 8;
    const QSize interior(8 * square + 2 * BoardView::Margin + columnWidth + BoardView::Margin, height);
    const BoardView::Layout layout = BoardView::layoutFor(interior);
    setFixedSize(interior);
    m_view.place(layout.squareSize);
    column->setGeometry(layout.beside);

    // Opening: the board, the side to move and the game window's way of drawing.
    m_buffer.cancelled = false;
    // A slot that cannot be read as a board opens the editor on an empty one instead of failing.
    m_board = boardFromDigitString(m_buffer[0].toString().toStdString()).value_or(emptyBoard());
    // Any value other than SideBlack opens as White. Checking the button below emits toggled but
    // not clicked, so m_changed stays false.
    m_side = m_buffer[1].toInt() == SideBlack ? SideBlack : SideWhite;
    m_optSTM[static_cast<std::size_t>(m_side)]->setChecked(true);
    m_look.rotated = m_buffer[2].toBool();
    m_look.mode = m_buffer[3].toInt() == static_cast<int>(NotationMode::Algebraic) ? NotationMode::Algebraic
                                                                                   : NotationMode::Standard;
    m_look.showNotation = m_buffer[4].toBool();
    m_view.setMonochrome(m_buffer[5].toBool());
    m_view.RedrawAll(m_board, m_look);
    CentreForm(*this, context.host ? context.host->mainWidget() : nullptr);
}

// Goes through the option button, so that its toggled handler sets m_piece and the display cannot
// disagree with it. piece::WhiteKing is found at position 3, so optPiece3 is checked. A code that
// is not among the five options changes nothing.
void frmEditBoard::setPieceToPlace(PieceCode code)
{
    const auto found = std::find(PieceOptions.begin(), PieceOptions.end(), code);
    if (found != PieceOptions.end())
        m_optPiece[static_cast<std::size_t>(found - PieceOptions.begin())]->setChecked(true);
}

void frmEditBoard::RedrawChanged()
{
    m_view.RedrawChanged(m_board, m_look);
}

void frmEditBoard::imgBoard_Click(int viewIndex)
{
    if (viewIndex < 0 || viewIndex > 63) return;
    // From here on the index is a board index, so the rules below hold the same way whether the
    // board is shown rotated or not.
    const int b = viewToBoard(viewIndex, m_look.rotated);
    if (!isPlayable(b) || m_board[static_cast<std::size_t>(b)] == piece::Unused) return;
    // A black man's final rank is the indices 56 to 63, a white man's 0 to 7. A black man is thus
    // refused at 56 and passes this test at 55; kings and "Empty" are not restricted. A refusal
    // leaves both the board and m_changed as they were.
    if ((m_piece == piece::BlackMan && b >= 56) || (m_piece == piece::WhiteMan && b <= 7)) {
        m_context.prompter.error("You cannot place men on the final rank!");
        return;
    }
    // The board is updated first because RedrawChanged hands m_board to the view. Placing the
    // piece a square already holds still counts as a change.
    m_board[static_cast<std::size_t>(b)] = m_piece;
    RedrawChanged();
    m_changed = true;
}

// A cleared board fails limitsError until a piece is placed, and that click sets m_changed, so an
// accepted board is still handed back after a clear. Squares that are not playable keep their
// code, which imgBoard_Click relies on to refuse them.
void frmEditBoard::clearBoard()
{
    for (int i = 0; i < 64; ++i) {
        if (isPlayable(i)) m_board[static_cast<std::size_t>(i)] = piece::Empty;
    }
    RedrawChanged();
}

// Counts men and kings together for each side; empty squares add to neither count. Twelve black
// pieces pass and a thirteenth is refused, even if White has none.
std::optional<std::string> frmEditBoard::limitsError() const
{
    int black = 0;
    int white = 0;
    for (int i = 0; i < 64; ++i) {
        if (!isPlayable(i)) continue;
        const PieceCode code = m_board[static_cast<std::size_t>(i)];
        if (code == piece::BlackMan || code == piece::BlackKing) ++black;
        if (code == piece::WhiteMan || code == piece::WhiteKing) ++white;
    }
    if (black + white == 0) return std::string("You must place at least one piece!");
    if (black > 12 || white > 12) return std::string("You cannot have more than twelve pieces per side!");
    return std::nullopt;
}

// Runs on the OK button. The name hides QDialog's signal of the same name, so
// &frmEditBoard::accepted means this method. A refused board leaves the dialog open for
// correction; otherwise accept leads on to done.
void frmEditBoard::accepted()
{
    if (const auto error = limitsError()) {
        m_context.prompter.error(*error);
        return;
    }
    m_buffer.cancelled = false;
    accept();
}

// Slot 0 is emptied first, so a cancelled and an unchanged board look alike to the caller: OK
// straight after opening leaves m_changed false and returns an empty string. Slot 1 is written
// together with the board and otherwise keeps its old value.
void frmEditBoard::done(int result)
{
    m_buffer[0] = QString();
    if (!m_buffer.cancelled && m_changed) {
        m_buffer[0] = QString::fromStdString(boardDigitString(m_board));
        m_buffer[1] = m_side;
    }
    QDialog::done(result);
}

void frmEditBoard::reject()
{
    m_buffer.cancelled = true;
    done(Rejected);
}

void frmEditBoard::closeEvent(QCloseEvent* event)
{
    // done hides the dialog, so a close event that comes after it is let through without a second
    // check or a second write.
    if (!isVisible()) {
        event->accept();
        return;
    }
    // The close button is OK without the button: the same checks, and a refused board keeps
    // the editor open.
    if (const auto error = limitsError()) {
        m_context.prompter.error(*error);
        event->ignore();
        return;
    }
    m_buffer.cancelled = false;
    done(Accepted);
    event->accept();
}

} // namespace cb
