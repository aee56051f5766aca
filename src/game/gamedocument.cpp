/*
 * Turns clicks, edits and commands into changes of a move tree, with the position after each entry
 * kept beside it in m_after. Two clicks choose a piece and a target; applyMove has judgeMove test
 * the move, then inserts it or follows the entry that already holds it. Undoable edits share an
 * order: remember() copies the game first, the list and m_after change together so that index n
 * still belongs to entry n, m_current is set, and settle() comes last. settle() drops the stale
 * text, positions at m_current and then tells the listener, which therefore sees finished state.
 */
#include "gamedocument.h"

#include "fen.h"
#include "gamelistener.h"
#include "movegen.h"
#include "notation.h"
#include "positioncodes.h"
#include "positionlibrary.h"
#include "positionwalk.h"
#include "prompter.h"
#include "recordtext.h"
#include "sessionflags.h"
#include "squares.h"
#include "variationchooser.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace cb {

namespace {

const char* const DeleteQuestion = "This will delete the remainder of the current variation and all of its "
                                   "sub-variations! Are you sure you want to proceed?";
const char* const TrunkMessage = "This move is already in the trunk variation!";
const char* const IllegalMessage = "Illegal move!";

// "Illegal move!" and, when the side to move has a capture, the captures it may choose from: one
// of them must be taken.
std::string illegalMoveMessage(const Position& position, NotationMode mode)
{
    MoveList moves;
    generateMoves(position, moves);
    std::vector<std::string> captures;
    for (const Move& move : moves) {
        if (!move.isCapture()) continue;
        // The text names only the two end squares, so captures that differ just in the way between
        // them read the same; the search below keeps one of each.
        std::string text = MoveString(libraryFromStandard(move.from), libraryFromStandard(move.to), mode);
        if (std::find(captures.begin(), captures.end(), text) == captures.end())
            captures.push_back(std::move(text));
    }
    if (captures.empty()) return IllegalMessage;
    std::string message = std::string(IllegalMessage) + "\r\nA capture must be taken: ";
    // The separator depends on the place in the list: three captures a, b and c give "a, b or c",
    // two give "a or b", and a single one stands alone.
    for (std::size_t i = 0; i < captures.size(); ++i)
        message += (i == 0 ? "" : i + 1 == captures.size() ? " or " : ", ") + captures[i];
    return message + ".";
}

std::string recordFullMessage()
{
    return "The game record is full: a game holds at most " + std::to_string(GameTree::MaxMoves) +
           " moves, trunk and variations together.";
}

// Numbered rows are taken strictly in entry order; a row whose number no entry can take any
// more (a duplicate, or a number below the entry being read) is skipped so that it cannot keep
// the later rows from their entries.
template <class Assign> void attachRows(std::span<const NumberedText> rows, int moveCount, Assign assign)
{
    // With rows numbered 1, 1, 3 and four moves, entry 1 takes the first row, the second 1 is
    // skipped when n reaches 2, and entry 3 takes the last. The first of several equal numbers
    // wins, and rows above moveCount are left unread.
    std::size_t r = 0;
    for (int n = 1; n <= moveCount && r < rows.size(); ++n) {
        while (r < rows.size() && rows[r].number < n) ++r;
        if (r < rows.size() && rows[r].number == n) assign(n, rows[r++].text);
    }
}

bool isPieceOrEmpty(PieceCode code)
{
    // The sign tells the sides apart and the size the kind of piece, so only the size is tested.
    return code == piece::Empty || std::abs(code) == 2 || std::abs(code) == 3;
}

// Sets a flag for as long as a modal chooser or question is open.
struct FlagWhileOpen {
    bool& flag;
    explicit FlagWhileOpen(bool& f) : flag(f) { flag = true; }
    // Clears the flag rather than restoring its old value, so two objects on one flag must not
    // overlap; next() returns at once while m_choosing is set for that reason. Being a destructor,
    // it also runs when deleteRemainder returns early on a declined question.
    ~FlagWhileOpen() { flag = false; }
    FlagWhileOpen(const FlagWhileOpen&) = delete;
    FlagWhileOpen& operator=(const FlagWhileOpen&) = delete;
};

} // namespace

GameDocument::GameDocument(Prompter& prompter, SessionFlags& flags, Rebuild rebuild)
    : m_prompter(prompter), m_flags(flags), m_rebuild(rebuild)
{
    // m_startSide has no initializer of its own and gets its first value here. No listener can be
    // attached yet, so the settle below only builds the position.
    resetGame(Position::standardStart(), StandardStartSide);
    settle(MovesChanged);
}

GameDocument::~GameDocument() = default;

// --- Board ------------------------------------------------------------------------------------

const Board& GameDocument::board() const
{
    // Filled on the first read after a positioning. positionAt drops the cached board again, so
    // the returned reference must not be kept across a move or a change of entry.
    if (!m_board) m_board = m_position.toBoard();
    return *m_board;
}

const PositionCodes& GameDocument::codes() const
{
    if (!m_codes) m_codes = encode(m_position);
    return *m_codes;
}

const PositionCodes& GameDocument::GetPositionAndMaskCodes()
{
    // Unlike codes(), encodes even when a cached value exists, and replaces that value.
    m_codes = encode(m_position);
    return *m_codes;
}

Board GameDocument::startBoard() const
{
    // The test is on the stored side, not on the pieces: a start set through setStartPosition
    // carries a real side, so its squares are returned even if they equal the standard setup.
    if (m_startSide == StandardStartSide) {
        Board unused;
        unused.fill(piece::Unused);
        return unused;
    }
    return m_start.toBoard();
}

PieceCode GameDocument::squareAtView(int viewIndex) const
{
    if (viewIndex < 0 || viewIndex > 63) return piece::Unused;
    // m_rotated is applied here at reading time; the board array itself is never turned.
    return board()[static_cast<std::size_t>(viewToBoard(viewIndex, m_rotated))];
}

std::string GameDocument::squareLabel(int viewIndex) const
{
    if (!m_showNotation || viewIndex < 0 || viewIndex > 63) return {};
    const int square = viewToBoard(viewIndex, m_rotated);
    return isPlayable(square) ? NotationText(square, m_mode) : std::string();
}

std::optional<std::pair<int, int>> GameDocument::lastMoveSquares() const
{
    // Entry 0 is the start position and has no move behind it.
    if (m_current <= 0 || m_current > m_moves.moveCount()) return std::nullopt;
    const MoveEntry& e = m_moves.entry(m_current);
    return std::make_pair(indexFromLibrary(e.from), indexFromLibrary(e.to));
}

// --- Move list --------------------------------------------------------------------------------

const std::vector<int>& GameDocument::path() const
{
    if (!m_path) m_path = m_moves.pathTo(m_current);
    return *m_path;
}

void GameDocument::ensureText() const
{
    // The game information is part of the move text, which is why changes to the information
    // settle with MovesChanged and not just CaptionChanged.
    if (!m_text) m_text = m_moves.buildMoveText(GenerateAllGameInformationString());
}

const std::string& GameDocument::moveText() const
{
    ensureText();
    return m_text->text;
}

TextSpan GameDocument::textSpan(int e) const
{
    ensureText();
    // Besides the moves, entry 0 and the end entry one past the last move have spans too.
    assert(e >= 0 && e <= m_moves.endEntry());
    return m_text->spans[static_cast<std::size_t>(e)];
}

TextSpan GameDocument::highlight() const
{
    ensureText();
    return highlightOf(*m_text, m_current);
}

// --- Keeping the derived state and the window up to date --------------------------------------

void GameDocument::settle(unsigned changes)
{
    // The text has to go before positioning: in the eager mode positionAt builds it anew and looks
    // the entry up in it.
    if (changes & MovesChanged) m_text.reset();
    // Every rebuild of the move text puts the caret on the current entry and positions there.
    const bool positioned = (changes & (MovesChanged | Reposition)) != 0;
    if (positioned) positionAt(m_current);

    // From here on only notifications follow. A listener may read the document from within them,
    // as position, current entry and caches already agree.
    if (!m_listener) return;
    if (changes & MovesChanged) m_listener->moveTextChanged();
    if (positioned) {
        m_listener->squaresChanged();
        m_listener->highlightChanged();
    }
    if (changes & AllSquares) m_listener->allSquaresChanged();
    if (changes & CaptionChanged) m_listener->captionChanged();
    if (changes & CaretHidden) m_listener->hideCaret();
}

void GameDocument::positionAt(int entry)
{
    // Every positioning forgets a half-entered move, since the chosen square may hold something
    // else in the new position. Changes that do not position, such as a rotation, leave the
    // selection alone.
    m_selected = NoSquare;
    m_board.reset();
    m_codes.reset();
    m_path.reset();
    m_current = entry;
    // The eager mode goes from the entry to its text offset and back to an entry before it
    // replays, so the text's spans are exercised along with the moves. The other mode just picks
    // the stored position.
    if (eager()) {
        ensureText();
        replayFromStart(entryAtOffset(*m_text, m_text->spans[static_cast<std::size_t>(entry)].start));
    } else {
        m_position = m_after[static_cast<std::size_t>(entry)];
    }
}

// The replay through the position library, step by step as the game window has always done it:
// set up the start, then play the path to the target on the library board, skipping the
// alternatives that do not lead to it.
void GameDocument::replayFromStart(int target)
{
    // isReplaying() is true from here to the end of the function, and m_current stays 0 until the
    // target is reached.
    m_replaying = true;
    Board board = m_start.toBoard();
    int side = m_start.side;
    m_current = 0;
    LibraryBoard library = emptyLibraryBoard();
    toLibraryBoard(board, library);
    PositionCodes codes;
    poslib::encode(static_cast<std::int16_t>(side), library.data(), codes.position.c1, codes.position.c2,
                   codes.position.c3, codes.mask.c1, codes.mask.c2, codes.mask.c3);

    std::vector<int> path;
    std::int16_t workList[48] = {};
    std::int16_t workValue = 0;
    std::int16_t legal = 0;
    int c = 1;
    while (c <= target) {
        int n = c + 1;
        // A deeper level after c means that alternatives to c follow it. Take levels 1, 1, 2, 2, 1
        // for entries 1 to 5. For target 4, entry 2 finds n = 5, beyond the target, so the target
        // lies within the alternatives: 2 is not played and the path is 1, 3, 4. For target 5 the
        // same n is within reach, so 2 is played, 3 and 4 are jumped over, and the path is 1, 2,
        // 5.
        if (m_moves.level(c) < m_moves.level(c + 1) && c != target) {
            n = c + 1;
            while (m_moves.level(n) > m_moves.level(c)) ++n;
            if (n > target) {
                ++c;
                continue;
            }
        }
        const MoveEntry& e = m_moves.entry(c);
        // The library changes its board and the position codes in place, move by move, so the
        // steps must run in path order with the side alternating.
        poslib::updatemove(static_cast<std::int16_t>(side), e.from, e.to, library.data(), workList, legal,
                           workValue, codes.position.c1, codes.position.c2, codes.position.c3);
        assert(legal != 0);
        path.push_back(c);
        c = n;
        side = 1 - side;
    }
    m_current = target;
    fromLibraryBoard(library, board);
    m_position = Position::fromBoard(board, side);
    m_board = board;
    // The mask codes follow the board as well, so a scan started from here uses this position.
    Codes unused;
    // Only the mask codes are taken from this call. The position codes go to a throwaway, so that
    // those carried along by updatemove are the ones kept.
    poslib::encode(static_cast<std::int16_t>(side), library.data(), unused.c1, unused.c2, unused.c3,
                   codes.mask.c1, codes.mask.c2, codes.mask.c3);
    m_codes = codes;
    m_path = std::move(path);
    m_replaying = false;
}

void GameDocument::resetGame(const Position& start, int startSide)
{
    // Sets the fields only; the caller must settle afterwards, because m_position and the caches
    // still show the old game. m_after keeps one element, the start position, to match entry 0.
    m_start = start;
    m_startSide = startSide;
    m_moves.clear();
    m_after.assign(1, start);
    m_current = 0;
    m_openedAt.clear();
}

void GameDocument::report(const std::string& message)
{
    // The message is kept even without an interactive session, so that a caller with no prompter
    // dialogs can still ask lastError() for the reason.
    m_lastError = message;
    if (m_flags.interactive) m_prompter.error(message);
}

// --- Move entry -------------------------------------------------------------------------------

GameDocument::ClickResult GameDocument::imgBoard_Click(int viewIndex)
{
    if (viewIndex < 0 || viewIndex > 63) return ClickResult::Ignored;
    const int square = viewToBoard(viewIndex, m_rotated);
    // Read from the position itself: a click needs no board array built.
    const PieceCode code = isPlayable(square) ? m_position.at(standardFromIndex(square)) : piece::Unused;

    if (m_selected == NoSquare) {
        // Positive codes are black's pieces and negative ones white's. Without an interactive
        // session the side is not checked here: the piece is selected, and judgeMove decides once
        // the target is known.
        if (m_flags.interactive) {
            if (code >= 2 && m_position.side == SideWhite) {
                m_prompter.error("It's white's move!");
                return ClickResult::WrongSide;
            }
            if (code <= -2 && m_position.side == SideBlack) {
                m_prompter.error("It's black's move!");
                return ClickResult::WrongSide;
            }
        }
        if (std::abs(code) < 2) return ClickResult::Ignored;
        m_selected = square;
        return ClickResult::Selected;
    }
    // A click on an unplayable square leaves the selection as it is. Any playable square counts as
    // the target, even one with another piece of the same side, so choosing again takes a refused
    // move or clearSelection().
    if (code == piece::Unused) return ClickResult::Ignored;
    return applyMove(square);
}

GameDocument::ClickResult GameDocument::clickBoardSquare(int boardIndex)
{
    if (boardIndex < 0 || boardIndex > 63) return ClickResult::Ignored;
    // viewToBoard is used here in the opposite direction, and imgBoard_Click applies it once more.
    // This works because the mapping is its own inverse.
    return imgBoard_Click(viewToBoard(boardIndex, m_rotated));
}

bool GameDocument::judgeMove(int from, int to, Position& after) const
{
    // Both squares are library numbers, not board indexes. The result may be written before the
    // move is refused, so `after` counts only when true is returned.
    if (!eager()) {
        after = m_position;
        return playListMove(after, from, to);
    }
    LibraryBoard library = emptyLibraryBoard();
    toLibraryBoard(board(), library);
    // updatemove gets a copy of the codes and a freshly filled library board, so a refused move
    // leaves the document's own caches untouched.
    Codes c = codes().position;
    std::int16_t workList[48] = {};
    std::int16_t workValue = 0;
    std::int16_t legal = 0;
    poslib::updatemove(static_cast<std::int16_t>(m_position.side), static_cast<std::int16_t>(from),
                       static_cast<std::int16_t>(to), library.data(), workList, legal, workValue, c.c1, c.c2,
                       c.c3);
    if (legal == 0) return false;
    after = Position::fromLibraryBoard(library, 1 - m_position.side);
    return true;
}

GameDocument::ClickResult GameDocument::applyMove(int target)
{
    const int from = libraryFromIndex(m_selected);
    const int to = libraryFromIndex(target);
    Position after;
    // Judged before anything is altered: after a refusal the list, the current entry and the undo
    // history are as they were.
    if (!judgeMove(from, to, after))
        return refuseMove(ClickResult::Illegal, illegalMoveMessage(m_position, m_mode), true);

    const GameTree::Placement placement = m_moves.placeMove(m_current, from, to);
    // A full list must not grow: the move is refused as a whole, so an import can report why.
    if (placement.inserted && m_moves.isFull())
        return refuseMove(ClickResult::RecordFull, recordFullMessage(), false);

    m_flags.moveMade = 1;
    m_lastError.clear();
    // Notes the first move after the innermost OpenVariation: its entry number when it is new, -1
    // when it was in the list before. dropVariation relies on this to know what it may remove.
    if (!m_openedAt.empty() && m_openedAt.back().first == 0)
        m_openedAt.back().first = placement.inserted ? placement.entry : -1;
    unsigned changes = Reposition | CaretHidden;
    if (placement.inserted) {
        // Must come before the insertion, since it copies the list as it stands. A move that is
        // merely followed changes nothing in the game and makes no undo step.
        remember();
        m_moves.insert(placement, from, to, m_mode);
        // Inserted at the entry's own number: for entry 4 the new position goes to index 4 and the
        // former 4 and later move up by one, just as the entries do.
        m_after.insert(m_after.begin() + placement.entry, after);
        m_modified = true;
        changes |= MovesChanged | CaptionChanged;
    }
    if (m_listener) {
        // The piece leaves its square first, then the whole result is shown.
        Board shown = board();
        shown[static_cast<std::size_t>(m_selected)] = piece::Empty;
        // A passing picture for the listener only. The settle below positions again and thereby
        // throws this board away.
        m_board = shown;
        m_listener->squaresChanged();
    }
    m_current = placement.entry;
    settle(changes);
    return placement.inserted ? ClickResult::Moved : ClickResult::Followed;
}

GameDocument::ClickResult GameDocument::refuseMove(ClickResult result, const std::string& message, bool beep)
{
    m_flags.moveMade = 0;
    m_lastError = message;
    if (m_flags.interactive) {
        if (beep) m_prompter.beep();
        m_prompter.error(message);
    }
    // Cleared by hand, because CaretHidden alone does not position and so would keep the piece
    // selected.
    m_selected = NoSquare;
    settle(CaretHidden);
    return result;
}

// --- Editing the move list --------------------------------------------------------------------

void GameDocument::ClearGameRecord()
{
    resetGame(m_start, m_startSide);
    settle(MovesChanged);
}

void GameDocument::ConstructGameRecord()
{
    settle(MovesChanged);
}

void GameDocument::OpenVariation()
{
    // Saved before stepping back, so that CloseVariation can return to this very entry.
    m_openedAt.push_back({m_current, 0});
    int m = m_moves.level(m_current);
    do {
        // The minimum follows the walk to shallower levels. With levels 1, 1, 2, 2, 1, a walk from
        // entry 5 passes 4 and 3 and stops at 2. From 3, the first move of a variation, it meets 2
        // at level 1, lowers m to 1 and goes on to 1, the position from which both 2 and 3 are
        // played.
        m = std::min(m, m_moves.level(m_current));
        previous();
    } while (m_moves.level(m_current) != m);
}

void GameDocument::CloseVariation()
{
    if (!m_openedAt.empty()) {
        const int opened = m_openedAt.back().current;
        m_openedAt.pop_back();
        // The saved number is used only if the list still has such an entry; otherwise the walk by
        // levels below takes over.
        if (opened <= m_moves.moveCount()) {
            positionAtEntry(opened);
            return;
        }
    }
    // Leaves the current variation by its level: with levels 1, 1, 2, 2 and entry 4 current, the
    // walk passes 3 and ends at 2, the first entry below level 2.
    const int m = m_moves.level(m_current);
    // At the start position there is nothing to step back to (a close without an open).
    do {
        previous();
    } while (m_current > 0 && m_moves.level(m_current) >= m);
}

// The moves entered since the OpenVariation are the first one's line with what is nested in it:
// a new alternative and all that went after it, so one removal takes exactly them.
bool GameDocument::dropVariation()
{
    if (m_openedAt.empty()) return false;
    const OpenedVariation opened = m_openedAt.back();
    // Refuses when the first move was already in the list or the numbers no longer fit it. The
    // record is still on the stack then, so a CloseVariation can follow. A first of 0 is accepted:
    // nothing was entered, and only the current entry goes back.
    if (opened.first < 0 || (opened.first > 0 && opened.first <= opened.current) ||
        opened.current > m_moves.moveCount())
        return false;
    m_openedAt.pop_back();
    unsigned changes = Reposition | CaretHidden;
    if (opened.first > 0) {
        remember();
        const int removed = m_moves.deleteRemainder(opened.first);
        // deleteRemainder tells how many entries went, and the same run leaves m_after: first = 4
        // with three removed takes out indexes 4, 5 and 6.
        m_after.erase(m_after.begin() + opened.first, m_after.begin() + opened.first + removed);
        changes |= MovesChanged | CaptionChanged;
    }
    m_current = opened.current;
    settle(changes);
    return true;
}

bool GameDocument::Promote()
{
    if (m_current == 0) return false;
    if (m_moves.level(m_current) == 1) {
        report(TrunkMessage);
        return false;
    }
    remember();
    m_moves.promote(m_current);
    // Promoting reorders the entries, so the numbers saved at the open variations no longer name
    // the same moves.
    m_openedAt.clear();
    // Every move keeps the position it is played from, so the walk meets only legal moves.
    [[maybe_unused]] const auto illegal = positionsAfterEntries(m_moves, m_start, m_after);
    assert(!illegal);
    m_lastError.clear();
    // The game differs from what was stored: without the flag its save would be skipped.
    m_modified = true;
    settle(MovesChanged | CaptionChanged);
    return true;
}

bool GameDocument::deleteRemainder()
{
    if (m_moves.moveCount() == 0) return false;
    if (m_flags.interactive) {
        // The question is about the move shown now: replay ticks must not move on under it.
        FlagWhileOpen asking(m_asking);
        if (!m_prompter.confirm(DeleteQuestion)) return false;
    }
    // Taken only after the question is answered, so a declined deletion leaves no undo step and
    // keeps what could be redone.
    remember();
    // At the start position the deletion begins with entry 1, which empties the whole trunk, and
    // entry 0 stays current. Otherwise the current entry goes too: at 5, entries from 5 on are
    // removed and 4 becomes current.
    const int e = std::max(m_current, 1);
    const int removed = m_moves.deleteRemainder(e);
    m_openedAt.clear();
    m_after.erase(m_after.begin() + e, m_after.begin() + e + removed);
    m_current = e - 1;
    // As with Promote: a deletion that is never marked would be lost at the next save.
    m_modified = true;
    settle(MovesChanged | CaptionChanged | CaretHidden);
    return true;
}

bool GameDocument::Annotate(std::string_view marker, std::string_view comment)
{
    if (m_current == 0) return false;
    m_moves.setAnnotation(m_current, trimBlanks(std::string(marker)), trimBlanks(std::string(comment)));
    settle(MovesChanged);
    return true;
}

bool GameDocument::applyAnnotation(std::string_view marker, std::string_view comment)
{
    if (m_current == 0) return false;
    remember();
    Annotate(marker, comment);
    m_modified = true;
    // Annotate has already settled the text, but before the flag was set, so just the caption,
    // which depends on that flag, is left to announce.
    settle(CaptionChanged);
    return true;
}

// --- Positioning and replay -------------------------------------------------------------------

void GameDocument::positionAtOffset(int offset)
{
    ensureText();
    // A negative offset counts as the beginning of the text.
    m_current = entryAtOffset(*m_text, std::max(offset, 0));
    settle(Reposition);
}

bool GameDocument::positionAtEntry(int entry)
{
    if (entry < 0 || entry > m_moves.moveCount()) return false;
    m_current = entry;
    settle(Reposition);
    return true;
}

void GameDocument::first()
{
    positionAtEntry(0);
}

void GameDocument::last()
{
    // The last entry as written, which can lie inside a variation rather than on the trunk.
    positionAtEntry(m_moves.moveCount());
}

void GameDocument::previous()
{
    // The caret stands after offset 0 exactly when a move is current.
    if (m_current > 0) positionAtEntry(m_current - 1);
}

void GameDocument::next()
{
    // The chooser is modal and events may still arrive while it is open; a second Next must not
    // move the entry under it.
    if (m_choosing) return;
    // The move text's own test (caret, highlight and one more character before the end of the
    // text) holds for every entry but the last one written, whose next entry is the end entry.
    int n = m_moves.nextAtOrAbove(m_current);
    if (n == m_moves.endEntry()) return;
    // A deeper level right after n means that n has alternatives. Without a chooser this is
    // skipped and n itself is taken.
    if (m_chooser && m_moves.level(n + 1) > m_moves.level(n)) {
        const std::vector<std::string> choices = m_moves.choicesAt(n);
        int chosen = 0;
        {
            FlagWhileOpen choosing(m_choosing);
            chosen = m_chooser->chooseVariation(choices);
        }
        // The choices stand in consecutive entries beginning with n, so choice 0 is n itself and
        // choice 2 at n = 5 leads to entry 7. An answer outside the list is brought to its nearest
        // end.
        n += std::clamp(chosen, 0, static_cast<int>(choices.size()) - 1);
    }
    positionAtEntry(n);
}

void GameDocument::handleMoveTextKey(MoveKey key)
{
    switch (key) {
    case MoveKey::Home:
        first();
        break;
    case MoveKey::End:
        last();
        break;
    case MoveKey::Left:
    case MoveKey::Up:
        previous();
        break;
    case MoveKey::Right:
    case MoveKey::Down:
        next();
        break;
    case MoveKey::Delete:
        deleteRemainder();
        break;
    }
}

void GameDocument::toggleReplay()
{
    if (m_replayRunning) {
        stopReplay();
        return;
    }
    // From the last entry a replay would have nothing to show, so it begins again at the start.
    if (m_current == m_moves.moveCount()) first();
    m_replayRunning = true;
    if (m_listener) m_listener->replayStateChanged(true);
}

void GameDocument::replayTick()
{
    if (!m_replayRunning || m_choosing || m_asking) return;
    if (m_current < m_moves.moveCount())
        next();
    else
        stopReplay();
}

void GameDocument::stopReplay()
{
    // Lets callers such as stepHistory stop without asking first; the listener hears of it only
    // when a replay was in fact running.
    if (!m_replayRunning) return;
    m_replayRunning = false;
    if (m_listener) m_listener->replayStateChanged(false);
}

// --- Board and notation commands --------------------------------------------------------------

bool GameDocument::runMenuCommand(int selection)
{
    switch (selection) {
    case gamecommand::Rotate:
        rotate();
        break;
    case gamecommand::First:
        first();
        break;
    case gamecommand::Last:
        last();
        break;
    case gamecommand::Previous:
        previous();
        break;
    case gamecommand::Next:
        next();
        break;
    case gamecommand::Replay:
        toggleReplay();
        break;
    case gamecommand::Delete:
        deleteRemainder();
        break;
    case gamecommand::Promote:
        Promote();
        break;
    case gamecommand::Standard:
        setNotation(NotationMode::Standard);
        break;
    case gamecommand::Algebraic:
        setNotation(NotationMode::Algebraic);
        break;
    case gamecommand::NoNotation:
        hideNotation();
        break;
    default:
        return false;
    }
    // True means that the number was a known command, not that it changed anything: a refused
    // Promote returns true as well.
    return true;
}

void GameDocument::rotate()
{
    m_rotated = !m_rotated;
    // The selection is a board index, not a view index, so it stays valid when the board is turned
    // and no positioning is needed.
    settle(AllSquares);
}

void GameDocument::setNotation(NotationMode mode)
{
    m_mode = mode;
    m_showNotation = true;
    // Each entry carries its move text in written form, so a new mode must rewrite them all before
    // the move text is put together again.
    m_moves.rebuildTexts(m_mode);
    settle(MovesChanged | AllSquares);
}

void GameDocument::hideNotation()
{
    // Only the square labels disappear; the moves are still written in the mode last set.
    m_showNotation = false;
    m_moves.rebuildTexts(m_mode);
    settle(MovesChanged | AllSquares);
}

std::optional<std::string> GameDocument::setStartPosition(const Board& board, int side)
{
    for (int i = 0; i < 64; ++i) {
        // Has to be tested on the board array: a Position knows just the black, white and king
        // squares and could not show an unknown code any more. The first offending square is the
        // one named.
        if (isPlayable(i) && !isPieceOrEmpty(board[static_cast<std::size_t>(i)]))
            return "The board holds an unknown piece on square " + NotationText(i, NotationMode::Standard) +
                   ".";
    }
    Position start = Position::fromBoard(board, side);
    return setStartPosition(start);
}

std::optional<std::string> GameDocument::setStartPosition(const Position& start)
{
    if (start.side != SideBlack && start.side != SideWhite)
        return std::string("The side to move must be Black or White.");
    // No square may belong to both sides, and a king must stand where one of the sides has a
    // piece.
    if ((start.black & start.white) != 0 || (start.kings & ~(start.black | start.white)) != 0)
        return std::string("The position is not a valid position.");
    if (auto error = positionLimitsError(start)) return "The start position cannot be used: " + *error + ".";
    // All tests are behind us here, so a refused position leaves neither an undo step nor a
    // changed game.
    remember();
    resetGame(start, start.side);
    m_modified = true;
    settle(MovesChanged | CaptionChanged);
    return std::nullopt;
}

// --- Information ------------------------------------------------------------------------------

void GameDocument::setGameNumber(int number)
{
    m_gameNumber = number;
    settle(CaptionChanged);
}

void GameDocument::setNotSpecifiedPlayer(int player)
{
    m_notSpecified = player;
    m_info.black = player;
    m_info.white = player;
    m_info.blackName.clear();
    m_info.whiteName.clear();
    // The states kept for undo hold the earlier information and would bring it back.
    forgetHistory();
    settle(MovesChanged | CaptionChanged);
}

void GameDocument::setInformation(GameInformation info)
{
    m_info = std::move(info);
    forgetHistory();
    settle(MovesChanged | CaptionChanged);
}

void GameDocument::applyInformation(GameInformation info)
{
    remember();
    m_modified = true;
    m_info = std::move(info);
    settle(MovesChanged | CaptionChanged);
}

void GameDocument::setModified(bool modified)
{
    m_modified = modified;
    // Clearing the flag makes the present state the saved one, which undo and redo compare with.
    // Setting it while standing on that state means the saved one matches no more, so -1, which no
    // state has, takes its place.
    if (!modified)
        m_savedStateId = m_stateId;
    else if (m_savedStateId == m_stateId)
        m_savedStateId = -1;
    settle(CaptionChanged);
}

std::string GameDocument::GenerateAllGameInformationString() const
{
    return informationText(m_info, m_notSpecified);
}

std::string GameDocument::captionText() const
{
    // Qualified because the member's own name hides the free function.
    return cb::captionText(m_gameNumber, m_modified, m_info, m_notSpecified);
}

// --- Storage ----------------------------------------------------------------------------------

std::optional<std::string> GameDocument::recordText(std::string& out) const
{
    return writeRecordText(m_moves, m_startSide, m_start, out);
}

std::optional<std::string> GameDocument::readRecordText(std::string_view bytes,
                                                        std::span<const NumberedText> comments,
                                                        std::span<const NumberedText> markers)
{
    // Everything is read into locals first and moved into the document only after success, so a
    // malformed record changes nothing but m_lastError.
    GameTree moves;
    RecordGame game;
    if (auto error = cb::readRecordText(bytes, m_mode, moves, game)) {
        m_lastError = *error;
        return error;
    }
    // setAnnotation writes marker and comment together, so each pass hands the other field back
    // unchanged; otherwise the markers would wipe out the comments just attached.
    attachRows(comments, moves.moveCount(), [&moves](int n, const std::string& text) {
        moves.setAnnotation(n, moves.entry(n).marker, text);
    });
    attachRows(markers, moves.moveCount(), [&moves](int n, const std::string& text) {
        moves.setAnnotation(n, text, moves.entry(n).comment);
    });
    m_lastError.clear();
    m_start = game.start;
    m_startSide = game.startSide;
    m_moves = std::move(moves);
    m_after = std::move(game.after);
    m_current = 0;
    forgetHistory();
    settle(MovesChanged);
    return std::nullopt;
}

std::vector<Codes> GameDocument::codesAfterEntries() const
{
    std::vector<Codes> out;
    out.reserve(m_after.size());
    // Encoded from the stored positions, so no moves are replayed and the current entry does not
    // change.
    for (const Position& p : m_after) out.push_back(encode(p).position);
    return out;
}

// --- Undo and Redo ----------------------------------------------------------------------------

void GameDocument::setUndoLevels(int levels)
{
    m_undoLevels = std::max(levels, 0);
    // Lowering the limit drops the oldest states: with five kept and a new limit of 3, the first
    // two go.
    if (static_cast<int>(m_undo.size()) > m_undoLevels)
        m_undo.erase(m_undo.begin(), m_undo.end() - m_undoLevels);
    if (m_undoLevels == 0) m_redo.clear();
    if (m_listener) m_listener->undoStateChanged();
}

GameDocument::GameState GameDocument::currentState() const
{
    // A full copy of the game. The values are matched to the fields of GameState by order, so the
    // two must be changed together.
    return {m_start, m_startSide, m_moves, m_after, m_current, m_info, m_mode, m_stateId};
}

void GameDocument::restoreState(GameState state)
{
    m_start = state.start;
    m_startSide = state.startSide;
    m_moves = std::move(state.moves);
    // The move texts were written in the notation of their time.
    if (state.mode != m_mode) m_moves.rebuildTexts(m_mode);
    m_after = std::move(state.after);
    m_current = std::min(state.current, m_moves.moveCount());
    m_info = std::move(state.info);
    m_stateId = state.id;
    // The flag is worked out, not stored: a state is unmodified exactly when its id is that of the
    // last save.
    m_modified = m_stateId != m_savedStateId;
    m_lastError.clear();
    settle(MovesChanged | CaptionChanged | CaretHidden);
}

void GameDocument::remember()
{
    if (m_undoLevels == 0) return;
    m_undo.push_back(currentState());
    if (static_cast<int>(m_undo.size()) > m_undoLevels) m_undo.erase(m_undo.begin());
    m_redo.clear();
    // The copy just stored keeps the old id and the game about to change gets a fresh one. Ids
    // only count up, so an undone and then replaced state can never be taken for the saved one.
    m_stateId = m_nextStateId++;
    if (m_listener) m_listener->undoStateChanged();
}

void GameDocument::forgetHistory()
{
    const bool had = !m_undo.empty() || !m_redo.empty();
    m_undo.clear();
    m_redo.clear();
    m_stateId = m_nextStateId++;
    // The game gets a new id, yet the modified flag stays as it is: if set, no state counts as
    // saved; if clear, this one does.
    m_savedStateId = m_modified ? -1 : m_stateId;
    if (had && m_listener) m_listener->undoStateChanged();
}

bool GameDocument::stepHistory(std::vector<GameState>& from, std::vector<GameState>& to)
{
    if (from.empty()) return false;
    stopReplay();
    GameState next = std::move(from.back());
    from.pop_back();
    // The present game, with its id, goes to the other stack before it is overwritten, so the
    // opposite command can bring it back along with the right modified flag.
    to.push_back(currentState());
    restoreState(std::move(next));
    if (m_listener) m_listener->undoStateChanged();
    return true;
}

bool GameDocument::undo()
{
    return stepHistory(m_undo, m_redo);
}

bool GameDocument::redo()
{
    return stepHistory(m_redo, m_undo);
}

} // namespace cb
