#pragma once

#include "boardtypes.h"
#include "gameinformation.h"
#include "gametree.h"
#include "notation.h"
#include "position.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cb {

class GameListener;
class Prompter;
class VariationChooser;
struct SessionFlags;

// A comment or marker row of a stored game: the entry number it belongs to and its text.
struct NumberedText {
    int number = 0;
    std::string text;
};

// The game window's menu selections that act on the game itself (the window handles the rest).
namespace gamecommand {
inline constexpr int Rotate = 100;
inline constexpr int First = 120;
inline constexpr int Last = 121;
inline constexpr int Previous = 122;
inline constexpr int Next = 123;
inline constexpr int Replay = 124;
inline constexpr int Delete = 126;
inline constexpr int Promote = 127;
inline constexpr int Standard = 200;
inline constexpr int Algebraic = 201;
inline constexpr int NoNotation = 202;
} // namespace gamecommand

// The whole logic of one game window without any widget: the board and side to move, the start
// position, notation and rotation, the selected square, the move list with the current entry,
// the move text, the replay, the game's information and the modified flag. The game window
// draws it and forwards its events; the imports drive it with no window at all; storage reads
// and writes it.
//
// Moves enter only through imgBoard_Click, which has the rules engine judge them. Every move of
// the list is therefore legal where it is played, and the document keeps the position after
// each entry, so positioning at any entry gives exactly what a replay from the start along the
// path gives without replaying. The move text, the board array, the codes and the path are
// built when they are read: driving a document without a window costs one rules-engine call
// per move. With Rebuild::AfterEveryChange the document instead rebuilds the move text and
// replays from the start through the position library after every change; that mode serves
// as the reference the on-demand mode must agree with.
//
// Messages and questions go through the Prompter, and only while the session is interactive.
class GameDocument {
public:
    static constexpr int NoSquare = 255;

    enum class Rebuild { OnDemand, AfterEveryChange };
    // The keys of the move text; every other key is discarded.
    enum class MoveKey { Home, End, Left, Up, Right, Down, Delete };
    enum class ClickResult {
        Ignored,    // an empty or light square with nothing selected, or a light square as target
        WrongSide,  // a piece of the side not to move (interactive only); nothing selected
        Selected,   // the square is now selected
        Moved,      // a new move entered the list
        Followed,   // the move already continued the line; the current entry advanced
        Illegal,    // the rules engine refused the move
        RecordFull, // the move is legal but the list holds GameTree::MaxMoves moves already
    };

    // The prompter and the session flags must outlive the document.
    GameDocument(Prompter& prompter, SessionFlags& flags, Rebuild rebuild = Rebuild::OnDemand);
    ~GameDocument();
    GameDocument(const GameDocument&) = delete;
    GameDocument& operator=(const GameDocument&) = delete;

    // Not owned; nullptr detaches. Without a chooser Next follows the continuation.
    void setListener(GameListener* listener) { m_listener = listener; }
    void setVariationChooser(VariationChooser* chooser) { m_chooser = chooser; }

    // --- Board --------------------------------------------------------------------------
    const Board& board() const;
    const Position& position() const { return m_position; }
    int sideToMove() const { return m_position.side; }
    // Position and mask codes of the board; both always describe the board as it stands.
    const PositionCodes& codes() const;
    // Recomputes the codes from the board and side to move and returns them.
    const PositionCodes& GetPositionAndMaskCodes();
    // StandardStartSide (99) for the standard start, else the side to move at the start.
    int startSide() const { return m_startSide; }
    const Position& startPosition() const { return m_start; }
    // The stored start position, or all Unused for the standard start.
    Board startBoard() const;

    bool rotated() const { return m_rotated; }
    NotationMode notationMode() const { return m_mode; }
    bool showNotation() const { return m_showNotation; }
    // The piece code of the board square shown at view index v, and its label text (empty for
    // a light square or when notation is hidden).
    PieceCode squareAtView(int viewIndex) const;
    std::string squareLabel(int viewIndex) const;

    // Board index of the piece chosen by a first click, NoSquare when none.
    int selectedSquare() const { return m_selected; }
    // Forgets the piece chosen by a first click, so that the next click chooses again (a move
    // entered by its two squares from elsewhere than the board).
    void clearSelection() { m_selected = NoSquare; }
    // The from and to squares (board indexes) of the move that led to the position shown:
    // the current entry's move; nothing at the start position.
    std::optional<std::pair<int, int>> lastMoveSquares() const;

    // --- Move list ----------------------------------------------------------------------
    const GameTree& moves() const { return m_moves; }
    int moveCount() const { return m_moves.moveCount(); }
    int currentEntry() const { return m_current; }
    // The entries a replay to the current entry plays, in order (the path without its end mark).
    const std::vector<int>& path() const;
    const std::string& moveText() const;
    // Where entry e (0 .. moveCount() + 1) stands in the move text, and the highlighted part of
    // the current entry (the caret stands at its start).
    TextSpan textSpan(int e) const;
    TextSpan highlight() const;
    // True only while a replay from the start is under way inside the document.
    bool isReplaying() const { return m_replaying; }

    // --- Move entry ---------------------------------------------------------------------
    // A click on the board picture with view index viewIndex (0..63). Sets the session's
    // move-made flag after a second click: 0 when the move was not made.
    ClickResult imgBoard_Click(int viewIndex);
    // The same for a board index, whatever the rotation (the imports click board squares).
    ClickResult clickBoardSquare(int boardIndex);
    // Why the last move, Promote or record operation was refused; empty after success.
    const std::string& lastError() const { return m_lastError; }

    // --- Editing the move list ----------------------------------------------------------
    // Empties the move list: the game has no moves from its start position.
    void ClearGameRecord();
    // Rebuilds the move text from the list and positions at the current entry.
    void ConstructGameRecord();
    // Steps back one move in the current line, so that the next move entered becomes an
    // alternative to the move that followed.
    void OpenVariation();
    // Steps back until the current entry is the move the current variation is an alternative to:
    // the move that was current at its OpenVariation, also when other alternatives to that move
    // came before (a second alternative lies right after the first move of the first one). A
    // close without an open walks back to the start of the current line.
    void CloseVariation();
    // Takes the variation opened last and not yet closed out of the list again, with every move
    // entered since its OpenVariation and everything nested in them, and stands on the move
    // that was current at that OpenVariation, as CloseVariation does: the list is as it was
    // before the OpenVariation (the imports drop a variation they find broken). False, and
    // nothing changes, without an open variation or when its first move followed a move
    // already in the list, since its moves are then not its own alone.
    bool dropVariation();
    // Exchanges the current variation with the line it branches from. Refused for a trunk move
    // ("This move is already in the trunk variation!"); nothing at the start position.
    bool Promote();
    // Removes the current entry, the rest of its variation and all its sub-variations after the
    // user confirms (interactive); the entry before becomes current. False when nothing changed.
    bool deleteRemainder();
    // Sets the current move's marker and comment, trimmed of blanks (the imports). Nothing at
    // the start position; the game is not marked modified.
    bool Annotate(std::string_view marker, std::string_view comment);
    // The annotation dialog's values for the current move: as Annotate, and marks the game
    // modified.
    bool applyAnnotation(std::string_view marker, std::string_view comment);

    // --- Positioning and replay ---------------------------------------------------------
    // A click in the move text: positions at the move under the offset.
    void positionAtOffset(int offset);
    // Positions at entry e (0..moveCount()); false and nothing changes for another number.
    bool positionAtEntry(int entry);
    void first();
    void last();
    void previous();
    // Follows the line to the next move; when that move has alternatives the chooser decides.
    void next();
    void handleMoveTextKey(MoveKey key);

    // Starts a replay (from the start when the current entry is the last one) or stops it.
    void toggleReplay();
    // One step of a running replay: Next, or stop after the last entry. Does nothing while a
    // variation chooser or the question of deleteRemainder is open.
    void replayTick();
    void stopReplay();
    bool isReplayRunning() const { return m_replayRunning; }

    // --- Board and notation commands ----------------------------------------------------
    // Carries out one of the gamecommand selections; false for any other number.
    bool runMenuCommand(int selection);
    void rotate();
    // Standard or Algebraic notation shown; hideNotation keeps the mode.
    void setNotation(NotationMode mode);
    void hideNotation();

    // The board editor's position as the new start of the game: the move list is emptied and
    // the game marked modified. Returns the message (nothing changes) for a board that is not
    // a valid position: pieces other than 0, +-2, +-3 on the playable squares, no piece, or
    // more than twelve of a side.
    std::optional<std::string> setStartPosition(const Board& board, int side);
    std::optional<std::string> setStartPosition(const Position& start);

    // --- Information --------------------------------------------------------------------
    int gameNumber() const { return m_gameNumber; }
    void setGameNumber(int number);
    int notSpecifiedPlayer() const { return m_notSpecified; }
    // Both sides become the not-specified player (a window sets this before it loads a game).
    void setNotSpecifiedPlayer(int player);
    const GameInformation& information() const { return m_info; }
    // Replaces the information without marking the game modified (loading a game).
    void setInformation(GameInformation info);
    // The information dialog's values: replaces the information and marks the game modified.
    void applyInformation(GameInformation info);
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    std::string GenerateAllGameInformationString() const;
    std::string captionText() const;

    // --- Storage ------------------------------------------------------------------------
    // The record text of the game. Returns the message (and leaves out unchanged) for a game
    // a record cannot hold: more than 255 trunk moves or variations nested deeper than 31.
    std::optional<std::string> recordText(std::string& out) const;
    // Reads a stored game: start position and moves, then the comments and markers, each list
    // in entry-number order (a row whose number no entry has is skipped). On success the game
    // stands at its start; the information, game number and modified flag are untouched. On a
    // malformed record the message is returned and the document does not change.
    std::optional<std::string> readRecordText(std::string_view bytes,
                                              std::span<const NumberedText> comments = {},
                                              std::span<const NumberedText> markers = {});
    // The position codes after every entry (index = entry number, 0 the start position), the
    // same as a replay to each entry gives.
    std::vector<Codes> codesAfterEntries() const;
    // The position after every entry (index = entry number, 0 the start position).
    const std::vector<Position>& positionsAfter() const { return m_after; }

    // --- Undo and Redo ------------------------------------------------------------------
    // Every change to the game (a move entered, deleteRemainder, Promote, applyAnnotation,
    // applyInformation, setStartPosition) first keeps the game as it was, up
    // to `levels` of them; undo() brings back the one before, redo() the one undone. A new
    // change after an undo drops what could be redone. Loading (readRecordText,
    // setInformation, setNotSpecifiedPlayer) forgets them all. The state kept is the start
    // position, the moves with their annotations, the current entry and the information;
    // rotation and notation are views and stay as they are. The modified flag follows the
    // state: undo or redo back to the state of the last setModified(false) clears it.
    // 0 levels (the default) keeps nothing, so a document driven without a window pays nothing.
    void setUndoLevels(int levels);
    int undoLevels() const { return m_undoLevels; }
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // False when there is nothing to undo or redo.
    bool undo();
    bool redo();

private:
    // One state of the game as undo keeps it; `id` names it for the modified flag.
    struct GameState {
        Position start;
        int startSide = 0;
        GameTree moves;
        std::vector<Position> after;
        int current = 0;
        GameInformation info;
        NotationMode mode = NotationMode::Standard;
        int id = 0;
    };

    enum Change : unsigned {
        MovesChanged = 1, // the list, an annotation, the information or the notation
        Reposition = 2,   // the current entry or the board
        CaptionChanged = 4,
        CaretHidden = 8,
        AllSquares = 16,
    };

    bool eager() const { return m_rebuild == Rebuild::AfterEveryChange; }
    void settle(unsigned changes);
    void positionAt(int entry);
    void replayFromStart(int target);
    bool judgeMove(int from, int to, Position& after) const;
    ClickResult applyMove(int target);
    ClickResult refuseMove(ClickResult result, const std::string& message, bool beep);
    void resetGame(const Position& start, int startSide);
    void report(const std::string& message);
    void ensureText() const;
    GameState currentState() const;
    void restoreState(GameState state);
    // Keeps the game as it is before a change that is about to be made.
    void remember();
    void forgetHistory();
    // Brings back the last state of `from`, keeping the game as it is on `to`.
    bool stepHistory(std::vector<GameState>& from, std::vector<GameState>& to);

    Prompter& m_prompter;
    SessionFlags& m_flags;
    Rebuild m_rebuild;
    GameListener* m_listener = nullptr;
    VariationChooser* m_chooser = nullptr;

    int m_startSide;
    Position m_start;
    Position m_position;
    bool m_rotated = false;
    NotationMode m_mode = NotationMode::Standard;
    bool m_showNotation = true;
    int m_selected = NoSquare;

    GameTree m_moves;
    std::vector<Position> m_after; // the position after each entry; [0] is the start
    int m_current = 0;
    // The entry current at each OpenVariation not yet closed, and the first move entered since
    // (0 before one; -1 when that move followed a move already in the list). Moves entered
    // meanwhile go after the entry current at the open, so both numbers hold until the close;
    // an edit of the list forgets them.
    struct OpenedVariation {
        int current = 0;
        int first = 0;
    };
    std::vector<OpenedVariation> m_openedAt;
    bool m_replaying = false;
    bool m_replayRunning = false;
    bool m_choosing = false;
    bool m_asking = false; // the delete question is open

    int m_gameNumber = -1;
    int m_notSpecified = 0;
    GameInformation m_info;
    bool m_modified = false;
    std::string m_lastError;

    int m_undoLevels = 0;
    std::vector<GameState> m_undo; // the oldest first
    std::vector<GameState> m_redo; // the next to redo last
    int m_stateId = 0;       // the id of the game as it stands
    int m_nextStateId = 1;
    int m_savedStateId = 0;  // the state the last setModified(false) found; -1 for none

    // Built when read.
    mutable std::optional<Board> m_board;
    mutable std::optional<PositionCodes> m_codes;
    mutable std::optional<std::vector<int>> m_path;
    mutable std::optional<MoveText> m_text;
};

} // namespace cb
