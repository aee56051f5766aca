// Move entry on the board, positioning, the move commands, the replay, the board and notation
// commands, the information and caption texts, and the set-up of a new start position.
#include "gametestsupport.h"

#include "fen.h"
#include "gamelistener.h"
#include "positioncodes.h"
#include "squares.h"
#include "variationchooser.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace cb::test {
namespace {

using Click = GameDocument::ClickResult;

// Trunk 11-15 23-19; 22-18 and 24-20 replace 23-19, the second nested in the first.
constexpr const char* TwoAlternatives = "11-15 23-19 @1 22-18 @1 24-20";
// Entries: 1 11-15, 2 23-19, 3 22-18, 4 15x22, 5 25x18, 6 26x17, 7 8-11, 8 22-17.
constexpr const char* NestedGame = "11-15 23-19 8-11 22-17 @1 22-18 15x22 25x18 @4 26x17";

int square(int standardNumber)
{
    return indexFromStandard(standardNumber);
}

// ---------------------------------------------------------------------------------------------

struct ClickCase {
    const char* name;
    const char* before; // moves played first
    // Clicks: "sN" the square with standard number N, "bN" board index N.
    const char* clicks;
    // What the final click returns; the results of earlier clicks are overwritten and not checked.
    Click last;
    const char* message; // empty: no message
    int beeps;
    int selected; // board index selected afterwards
};

class ClickTable : public testing::TestWithParam<ClickCase> {};

// Plays the row's moves, then feeds all its clicks to the same document. Messages and beeps add up
// over the clicks, so a row with a message demands exactly one box in total, and a row without one
// demands silence from the first click to the last.
TEST_P(ClickTable, Interactive)
{
    const ClickCase& c = GetParam();
    GameFixture f;
    ASSERT_TRUE(play(f.doc, c.before));
    std::istringstream in(c.clicks);
    std::string token;
    Click result = Click::Ignored;
    while (in >> token) {
        const int n = std::stoi(token.substr(1));
        // "s9" is turned into a board index by square(), while "b1" is passed on as index 1. The
        // second form is needed for light squares, which have no standard number.
        result = f.doc.clickBoardSquare(token[0] == 's' ? square(n) : n);
    }
    EXPECT_EQ(result, c.last);
    if (*c.message) {
        ASSERT_EQ(f.prompter.shown.size(), 1u);
        EXPECT_EQ(f.prompter.last().title, "Error!");
        EXPECT_EQ(f.prompter.last().icon, MessageIcon::Exclamation);
        EXPECT_EQ(f.prompter.last().text, c.message);
    } else {
        EXPECT_TRUE(f.prompter.shown.empty());
    }
    EXPECT_EQ(f.prompter.beeps, c.beeps);
    EXPECT_EQ(f.doc.selectedSquare(), c.selected);
}

// The wrong side is caught on the first click, before anything is selected. A second click on a
// light square keeps the selection, but one on another own piece counts as a destination, so it is
// illegal and clears it. In the last row White's man stands on 14 with 17 and 18 empty, so the men
// on 9 and 10 can both jump it and the message has to name 9x18 and 10x17.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClickTable,
    testing::Values(ClickCase{"blackPieceWithWhiteToMove", "11-15", "s9", Click::WrongSide,
                              "It's white's move!", 0, GameDocument::NoSquare},
                    ClickCase{"whitePieceWithBlackToMove", "", "s22", Click::WrongSide, "It's black's move!",
                              0, GameDocument::NoSquare},
                    ClickCase{"lightSquareFirst", "", "b1", Click::Ignored, "", 0, GameDocument::NoSquare},
                    ClickCase{"emptySquareFirst", "", "s15", Click::Ignored, "", 0, GameDocument::NoSquare},
                    ClickCase{"pieceSelected", "", "s11", Click::Selected, "", 0, indexFromStandard(11)},
                    ClickCase{"lightSquareSecondKeepsSelection", "", "s11 b1", Click::Ignored, "", 0,
                              indexFromStandard(11)},
                    ClickCase{"ownPieceSecondIsIllegal", "", "s11 s10", Click::Illegal, "Illegal move!", 1,
                              GameDocument::NoSquare},
                    ClickCase{"notAMoveIsIllegal", "", "s11 s19", Click::Illegal, "Illegal move!", 1,
                              GameDocument::NoSquare},
                    ClickCase{"legalMove", "", "s11 s15", Click::Moved, "", 0, GameDocument::NoSquare},
                    ClickCase{"captureMustBeTaken", "11-15 22-18", "s10 s14", Click::Illegal,
                              "Illegal move!\r\nA capture must be taken: 15x22.", 1, GameDocument::NoSquare},
                    ClickCase{"eitherCaptureMustBeTaken", "9-13 21-17 5-9 17-14", "s11 s15", Click::Illegal,
                              "Illegal move!\r\nA capture must be taken: 9x18 or 10x17.", 1,
                              GameDocument::NoSquare}),
    [](const auto& info) { return std::string(info.param.name); });

// With interactive off, the first click takes a piece of either side, and the fault shows only on
// the second click, through the return value, moveMade and lastError instead of a box and a beep.
TEST(Click, NotInteractiveLetsTheEngineJudgeSilently)
{
    GameFixture f;
    f.flags.interactive = false;
    EXPECT_EQ(f.doc.clickBoardSquare(square(22)), Click::Selected); // White's piece, Black to move
    // Primed with a nonzero value, so that the 0 expected below proves the illegal move reset it.
    f.flags.moveMade = 7;
    EXPECT_EQ(f.doc.clickBoardSquare(square(18)), Click::Illegal);
    EXPECT_EQ(f.flags.moveMade, 0);
    EXPECT_EQ(f.doc.lastError(), "Illegal move!");
    EXPECT_TRUE(f.prompter.shown.empty());
    EXPECT_EQ(f.prompter.beeps, 0);

    EXPECT_EQ(enter(f.doc, "11-15"), Click::Moved);
    EXPECT_NE(f.flags.moveMade, 0);
    // A move that succeeds also wipes the error text left by the failed one.
    EXPECT_EQ(f.doc.lastError(), "");
    EXPECT_EQ(f.doc.sideToMove(), SideWhite);
    EXPECT_EQ(f.doc.board()[static_cast<std::size_t>(square(15))], piece::BlackMan);
    EXPECT_EQ(f.doc.board()[static_cast<std::size_t>(square(11))], piece::Empty);
}

TEST(Click, RotatedViewIndexMeansTheOppositeSquare)
{
    GameFixture f;
    // Needed for the first click below: view index 0 shows a White man while Black is to move,
    // which would be the wrong side in interactive mode.
    f.flags.interactive = false;
    f.doc.runMenuCommand(gamecommand::Rotate);
    EXPECT_TRUE(f.doc.rotated());
    EXPECT_EQ(f.doc.imgBoard_Click(0), Click::Selected);
    EXPECT_EQ(f.doc.selectedSquare(), 63); // h8
    EXPECT_EQ(f.doc.squareAtView(0), piece::WhiteMan);
    // Labels go by view index too: view 0 shows board index 63, which is square 29, and view 63
    // shows board index 0, which is square 4.
    EXPECT_EQ(f.doc.squareLabel(0), "29");
    EXPECT_EQ(f.doc.squareLabel(63), "4");

    // 11-15 clicked through the rotated view: view index = 63 - board index.
    GameFixture g;
    g.doc.rotate();
    g.doc.imgBoard_Click(63 - square(11));
    EXPECT_EQ(g.doc.imgBoard_Click(63 - square(15)), Click::Moved);
    EXPECT_EQ(g.doc.moves().entry(1).text, "11-15");
    g.doc.rotate();
    EXPECT_FALSE(g.doc.rotated());
    EXPECT_EQ(g.doc.squareAtView(square(15)), piece::BlackMan);
}

// Entering the move that already follows adds no entry and leaves the game unmodified, yet
// moveMade is still set, because the board did move on. The modified flag is cleared first since
// playing the two moves may have set it.
TEST(Click, SameMoveAgainOnlyFollowsTheLine)
{
    GameFixture f;
    ASSERT_TRUE(play(f.doc, "11-15 23-19"));
    f.doc.setModified(false);
    f.doc.first();
    EXPECT_EQ(enter(f.doc, "11-15"), Click::Followed);
    EXPECT_EQ(f.doc.currentEntry(), 1);
    EXPECT_EQ(f.doc.moveCount(), 2);
    EXPECT_FALSE(f.doc.isModified());
    EXPECT_NE(f.flags.moveMade, 0);
}

TEST(Click, NewMoveMarksModifiedAndRefreshesCaption)
{
    GameFixture f;
    f.doc.setGameNumber(12);
    f.doc.setModified(false);
    EXPECT_EQ(f.doc.captionText(), "Game #12 ");
    ASSERT_TRUE(play(f.doc, "11-15"));
    EXPECT_TRUE(f.doc.isModified());
    EXPECT_EQ(f.doc.captionText(), "Game #12 (Modified) ");
}

// ---------------------------------------------------------------------------------------------

// Two kings far apart that can shuffle for ever.
GameFixture& shuffleKings(GameFixture& f, int plies)
{
    // One king a side and Black to move. No captures come up on the squares used, so the kings can
    // go on for as many plies as a test asks.
    Position start;
    EXPECT_FALSE(parseFen("B:WK32:BK1", start));
    EXPECT_FALSE(f.doc.setStartPosition(start));
    // Four plies bring both kings back to where they began, so ply i plays cycle[i % 4]; Black has
    // the even plies and White the odd ones.
    const char* cycle[] = {"1-6", "32-27", "6-1", "27-32"};
    for (int i = 0; i < plies; ++i) EXPECT_EQ(enter(f.doc, cycle[i % 4]), Click::Moved) << "ply " << i;
    return f;
}

// Runs once with messages and once without. The refusal must leave board and move count alone in
// both, and differs only in whether a box is shown.
TEST(RecordFull, AFurtherMoveIsRefusedWithAClearReason)
{
    for (bool interactive : {true, false}) {
        GameFixture f;
        shuffleKings(f, GameTree::MaxMoves); // 498 moves, the list is full
        f.flags.interactive = interactive;
        // Drops whatever the filling moves may have shown, so the count below covers the refused
        // move alone.
        f.prompter.clear();
        f.flags.moveMade = 1;
        const Board before = f.doc.board();
        // The next move of the cycle: 498 % 4 = 2 gives "6-1". It is legal on the board, so the
        // full list is the only reason to refuse it.
        EXPECT_EQ(enter(f.doc, "6-1"), Click::RecordFull);
        EXPECT_EQ(f.flags.moveMade, 0);
        EXPECT_EQ(f.doc.moveCount(), GameTree::MaxMoves);
        EXPECT_EQ(f.doc.board(), before);
        EXPECT_NE(f.doc.lastError().find("full"), std::string::npos);
        EXPECT_EQ(f.prompter.shown.size(), interactive ? 1u : 0u);
        // Unlike an illegal move, a full list does not beep even in interactive mode.
        EXPECT_EQ(f.prompter.beeps, 0);
        // A move that only follows the line needs no room.
        f.doc.first();
        EXPECT_EQ(enter(f.doc, "1-6"), Click::Followed);
    }
}

// ---------------------------------------------------------------------------------------------

TEST(Positioning, FirstAfterOneMoveShowsTheStartAndHighlightsTheInformation)
{
    GameFixture f;
    ASSERT_TRUE(play(f.doc, "11-15"));
    f.doc.runMenuCommand(gamecommand::First);
    EXPECT_EQ(f.doc.currentEntry(), 0);
    EXPECT_EQ(f.doc.board(), standardStartBoard());
    EXPECT_EQ(f.doc.sideToMove(), SideBlack);
    // Without any information the information text is a single blank, so the highlight at the
    // start covers just that one character.
    EXPECT_EQ(f.doc.highlight(), (TextSpan{0, 1}));
    EXPECT_TRUE(f.doc.path().empty());
    EXPECT_EQ(f.doc.codes(), encode(Position::standardStart()));
}

struct KeyCase {
    const char* name;
    const char* script;
    int from;
    GameDocument::MoveKey key;
    int to;
};

class KeyTable : public testing::TestWithParam<KeyCase> {};

// The position is compared as well as the entry number, since a key could land on the right entry
// and still leave the wrong board.
TEST_P(KeyTable, MovesInListOrder)
{
    GameFixture f;
    ASSERT_TRUE(play(f.doc, GetParam().script));
    f.doc.positionAtEntry(GetParam().from);
    f.doc.handleMoveTextKey(GetParam().key);
    EXPECT_EQ(f.doc.currentEntry(), GetParam().to);
    EXPECT_EQ(f.doc.position(), replayTo(f.doc, GetParam().to));
}

using K = GameDocument::MoveKey;
// Left and Up step back through the list as written, so from 8-11 (entry 7) Up lands on 26x17
// (entry 6), although 23-19 is the move played before it. Right and Down go by the line instead:
// from 25x18 (entry 5), the end of its variation, Down skips the nested 26x17 and reaches 8-11.
// End means the last entry of the list, so 4 in TwoAlternatives, even though the trunk ends at 2.
// In "11-15 @0 9-14" entry 2 replaces entry 1 and does not continue it, so Right has nowhere to
// go.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    testing::Values(KeyCase{"homeGoesToStart", NestedGame, 5, K::Home, 0},
                    KeyCase{"endGoesToLastWritten", TwoAlternatives, 1, K::End, 4},
                    KeyCase{"leftFromAlternativeToReplacedMove", NestedGame, 3, K::Left, 2},
                    KeyCase{"upFromMoveAfterVariationToItsLastMove", NestedGame, 7, K::Up, 6},
                    KeyCase{"leftAtStartStays", NestedGame, 0, K::Left, 0},
                    KeyCase{"rightFollowsTheLine", NestedGame, 3, K::Right, 4},
                    KeyCase{"downLeavesVariationForParentLine", NestedGame, 5, K::Down, 7},
                    KeyCase{"rightAtLastMoveStays", NestedGame, 8, K::Right, 8},
                    KeyCase{"rightWithOnlyAlternativesAfterStays", "11-15 @0 9-14", 1, K::Right, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Answers with a fixed line and records what it was offered.
struct FixedChooser : VariationChooser {
    int answer = 0;
    std::vector<std::vector<std::string>> offered;
    // Runs while a choice is pending, so a test can make calls on the document at a moment when it
    // is waiting for the answer.
    std::function<void()> whileOpen;
    int chooseVariation(const std::vector<std::string>& choices) override
    {
        // Stored before whileOpen runs, so a second question asked from inside it would show up as
        // another entry.
        offered.push_back(choices);
        if (whileOpen) whileOpen();
        return answer;
    }
};

// Answer 0 is the continuation and 1 and 2 are the alternatives in list order, so answer 1 leads
// to entry 3. Answers out of range are pulled to the nearest choice: 9 gives the last one, entry
// 4, and -1 the first, entry 2.
TEST(Next, OffersTheContinuationAndEachAlternative)
{
    const struct {
        int answer;
        int entry;
    } cases[] = {{0, 2}, {1, 3}, {2, 4}, {9, 4}, {-1, 2}};
    for (const auto& c : cases) {
        GameFixture f;
        ASSERT_TRUE(play(f.doc, TwoAlternatives));
        FixedChooser chooser;
        chooser.answer = c.answer;
        f.doc.setVariationChooser(&chooser);
        f.doc.positionAtEntry(1);
        f.doc.runMenuCommand(gamecommand::Next);
        ASSERT_EQ(chooser.offered.size(), 1u);
        EXPECT_EQ(chooser.offered[0], (std::vector<std::string>{"23-19", "22-18", "24-20"}));
        EXPECT_EQ(f.doc.currentEntry(), c.entry) << "answer " << c.answer;
    }
}

// The chooser is optional: without one, next() takes the move of the current line. With one, it is
// asked only where there is more than one move to choose from.
TEST(Next, NoChooserFollowsTheContinuationAndNoChoiceNoChooser)
{
    GameFixture f;
    ASSERT_TRUE(play(f.doc, TwoAlternatives));
    f.doc.positionAtEntry(1);
    f.doc.next();
    EXPECT_EQ(f.doc.currentEntry(), 2);

    FixedChooser chooser;
    f.doc.setVariationChooser(&chooser);
    f.doc.first();
    f.doc.next(); // 11-15 has no alternatives
    EXPECT_TRUE(chooser.offered.empty());
    EXPECT_EQ(f.doc.currentEntry(), 1);
}

// ---------------------------------------------------------------------------------------------

struct RecordingListener : GameListener {
    // Has to be set before the listener is attached, because squaresChanged() reads the board
    // through it.
    const GameDocument* doc = nullptr;
    std::vector<std::string> events;
    // A copy of the board for each squaresChanged(), which lets a test look at the states in
    // between and not just the final one.
    std::vector<Board> boards;
    void squaresChanged() override
    {
        events.push_back("squares");
        boards.push_back(doc->board());
    }
    void allSquaresChanged() override { events.push_back("all"); }
    void moveTextChanged() override { events.push_back("text"); }
    void highlightChanged() override { events.push_back("highlight"); }
    void captionChanged() override { events.push_back("caption"); }
    void hideCaret() override { events.push_back("caret"); }
    void replayStateChanged(bool running) override { events.push_back(running ? "replay on" : "replay off"); }
};

// Starting at the last entry jumps back to entry 0 before the first tick. Three ticks then show
// the three moves, and the replay is still on at entry 3; it takes a fourth tick, with nothing
// left to show, to switch it off.
TEST(Replay, StartsFromTheStartAtTheLastMoveAndStopsAfterIt)
{
    GameFixture f;
    RecordingListener listener;
    listener.doc = &f.doc;
    ASSERT_TRUE(play(f.doc, "11-15 23-19 8-11"));
    f.doc.setListener(&listener);
    f.doc.runMenuCommand(gamecommand::Replay);
    EXPECT_TRUE(f.doc.isReplayRunning());
    EXPECT_EQ(f.doc.currentEntry(), 0);
    EXPECT_EQ(listener.events.back(), "replay on");
    for (int expected : {1, 2, 3}) {
        f.doc.replayTick();
        EXPECT_EQ(f.doc.currentEntry(), expected);
        EXPECT_TRUE(f.doc.isReplayRunning());
    }
    f.doc.replayTick();
    EXPECT_FALSE(f.doc.isReplayRunning());
    EXPECT_EQ(listener.events.back(), "replay off");
    EXPECT_EQ(f.doc.currentEntry(), 3);
}

// Entry 1 ends its own line but not the list, as 9-14 and 22-17 come after it. There the replay
// waits without moving and stays on, where at the last entry of the list a tick would end it. Once
// it is toggled off, a further tick changes nothing.
TEST(Replay, StopsOnRequestAndStaysAtALineEndWithOnlyAlternativesAfter)
{
    GameFixture f;
    ASSERT_TRUE(play(f.doc, "11-15 @0 9-14 22-17"));
    f.doc.first();
    f.doc.toggleReplay();
    f.doc.replayTick();
    EXPECT_EQ(f.doc.currentEntry(), 1);
    f.doc.replayTick();
    EXPECT_EQ(f.doc.currentEntry(), 1); // nothing follows 11-15 in its own line
    EXPECT_TRUE(f.doc.isReplayRunning());
    f.doc.toggleReplay();
    EXPECT_FALSE(f.doc.isReplayRunning());
    f.doc.replayTick();
    EXPECT_EQ(f.doc.currentEntry(), 1);
}

TEST(Replay, TicksWhileTheChooserIsOpenDoNothing)
{
    GameFixture f;
    ASSERT_TRUE(play(f.doc, TwoAlternatives));
    FixedChooser chooser;
    chooser.answer = 1;
    // Both ways of moving on are tried from inside the open chooser. If either got through, it
    // would ask the chooser again, which would call this function again, and so on without end.
    chooser.whileOpen = [&] {
        f.doc.replayTick();
        f.doc.next();
    };
    f.doc.setVariationChooser(&chooser);
    f.doc.first();
    f.doc.toggleReplay();
    f.doc.replayTick(); // to 11-15
    f.doc.replayTick(); // chooser for 23-19 / 22-18 / 24-20
    EXPECT_EQ(chooser.offered.size(), 1u);
    EXPECT_EQ(f.doc.currentEntry(), 3);
    f.doc.replayTick(); // 22-18 ends its line; the replay stays there
    EXPECT_EQ(f.doc.currentEntry(), 3);
}

// Follows one move through the listener. The order of events matters here, so whole lists are
// compared, and they are cleared between steps to keep one step's events out of the next.
TEST(Listener, MoveShowsThePieceLeavingFirstThenTheResult)
{
    GameFixture f;
    RecordingListener listener;
    listener.doc = &f.doc;
    f.doc.setListener(&listener);
    f.doc.clickBoardSquare(square(11));
    EXPECT_TRUE(listener.events.empty());
    f.doc.clickBoardSquare(square(15));
    // "squares" comes twice: first with the man gone from 11 and not yet on 15, then, after the
    // text has changed, with it standing on 15. Selecting the man on 11 raised no event.
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"squares", "text", "squares", "highlight", "caption", "caret"}));
    ASSERT_EQ(listener.boards.size(), 2u);
    EXPECT_EQ(listener.boards[0][static_cast<std::size_t>(square(11))], piece::Empty);
    EXPECT_EQ(listener.boards[0][static_cast<std::size_t>(square(15))], piece::Empty);
    EXPECT_EQ(listener.boards[1][static_cast<std::size_t>(square(15))], piece::BlackMan);

    listener.events.clear();
    f.doc.rotate();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"all"}));
    listener.events.clear();
    f.doc.runMenuCommand(gamecommand::Algebraic);
    // A change of notation rewrites the move texts, so besides the text the highlight has to be
    // worked out again, although the current move stays the same.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"text", "squares", "highlight", "all"}));
    listener.events.clear();
    f.doc.clickBoardSquare(square(22));
    f.doc.clickBoardSquare(square(21)); // illegal: the selection goes and the caret is hidden
    EXPECT_EQ(listener.events, (std::vector<std::string>{"caret"}));
}

// ---------------------------------------------------------------------------------------------

struct CaptionCase {
    const char* name;
    int gameNumber;
    bool modified;
    GameInformation info; // players 0 = not specified
    // The window caption names the players only; event, date and result appear in the information
    // text alone.
    const char* caption;
    const char* information;
};

class CaptionTable : public testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionTable, CaptionAndInformationText)
{
    const CaptionCase& c = GetParam();
    GameFixture f;
    // Makes player number 0 stand for no player, which the rows rely on when they pass 0 for Black
    // or White.
    f.doc.setNotSpecifiedPlayer(0);
    f.doc.setInformation(c.info);
    f.doc.setGameNumber(c.gameNumber);
    // Set last, so that the setters above cannot disturb the flag the row asks for.
    f.doc.setModified(c.modified);
    EXPECT_EQ(f.doc.captionText(), c.caption);
    EXPECT_EQ(f.doc.GenerateAllGameInformationString(), c.information);
    // No moves have been played, so the move text consists of the information text and nothing
    // else.
    EXPECT_EQ(f.doc.moveText(), c.information); // entry 0 of the move text
}

// The date packs year * 65536 + month * 256 + day: 1995 * 65536 + 3 * 256 + 12 reads "12 March
// 1995", 1995 * 65536 alone reads "1995", and 0 means no date. A player number of 0 gets an empty
// name.
GameInformation infoOf(std::string event, std::int32_t date, int black, int white, std::string result)
{
    GameInformation i;
    i.event = std::move(event);
    i.date = date;
    i.black = black;
    i.white = white;
    i.blackName = black ? "Smith,John" : "";
    i.whiteName = white ? "Jones,Ann" : "";
    i.result = std::move(result);
    return i;
}

GameInformation everything()
{
    GameInformation i = infoOf("Open", 1995 * 65536 + 3 * 256 + 12, 4, 9, "1-0");
    i.site = "Leeds";
    i.round = "3";
    // Filled in to show that the notes are left out: the expected text of this row has no trace of
    // them.
    i.notes = "not shown";
    return i;
}

// One known player is enough to bring both names out, the other as "Not Specified". A text of
// blanks counts as not given, but a text with something in it keeps its outer blanks, so " Open "
// gives "Event: Open " and two blanks before "Date". The information text ends in a blank in every
// row, and with nothing to tell it is that blank alone.
INSTANTIATE_TEST_SUITE_P(
    Examples, CaptionTable,
    testing::Values(
        CaptionCase{"newGameWithoutPlayers", -1, false, {}, "New Game ", " "},
        CaptionCase{"storedModifiedWithoutPlayers", 12, true, {}, "Game #12 (Modified) ", " "},
        CaptionCase{"storedWithPlayers", 7, false, infoOf("", 0, 4, 9, ""),
                    "Game #7  - Smith,John v Jones,Ann", "[Black:Smith,John White:Jones,Ann] "},
        CaptionCase{"eventDatePlayersResult", 7, false,
                    infoOf("Open", 1995 * 65536 + 3 * 256 + 12, 4, 9, "1-0"),
                    "Game #7  - Smith,John v Jones,Ann",
                    "[Event:Open Date:12 March 1995 Black:Smith,John White:Jones,Ann Result:1-0] "},
        CaptionCase{"onlyBlackGiven", -1, false, infoOf("", 0, 4, 0, ""),
                    "New Game  - Smith,John v Not Specified", "[Black:Smith,John White:Not Specified] "},
        CaptionCase{"blankTextsAreNotGiven", -1, false, infoOf("   ", 0, 0, 0, " "), "New Game ", " "},
        CaptionCase{"untrimmedTextsAreWrittenAsTheyStand", -1, false,
                    infoOf(" Open ", 1995 * 65536, 0, 0, ""), "New Game ", "[Event: Open  Date:1995] "},
        CaptionCase{"everyItem", 3, true, everything(), "Game #3 (Modified)  - Smith,John v Jones,Ann",
                    "[Event:Open Site:Leeds Date:12 March 1995 Round/Game:3 Black:Smith,John White:Jones,Ann "
                    "Result:1-0] "}),
    [](const auto& info) { return std::string(info.param.name); });

// New information makes the text before the moves longer, so the highlight of the current move has
// to shift with it while the entry stays the same.
TEST(Information, DialogValuesMarkModifiedAndMoveTheMoveText)
{
    GameFixture f;
    ASSERT_TRUE(play(f.doc, "11-15 23-19"));
    f.doc.setModified(false);
    f.doc.applyInformation(infoOf("Open", 0, 0, 0, ""));
    EXPECT_TRUE(f.doc.isModified());
    EXPECT_EQ(f.doc.moveText(), "[Event:Open] 11-15 23-19 ");
    EXPECT_EQ(f.doc.currentEntry(), 2);
    // The information part grows from 1 character to 13, which moves the start of "23-19" from 7
    // to 19. Reading five characters from the highlight's start shows that it followed.
    EXPECT_EQ(f.doc.moveText().substr(static_cast<std::size_t>(f.doc.highlight().start), 5), "23-19");
}

TEST(Annotation, DialogValuesAreTrimmedAndMarkModified)
{
    GameFixture f;
    // Entry 0 is the start and not a move, so there is nothing to annotate and the call reports
    // false.
    EXPECT_FALSE(f.doc.applyAnnotation("!", "at the start"));
    ASSERT_TRUE(play(f.doc, "11-15 23-19"));
    f.doc.setModified(false);
    f.doc.positionAtEntry(1);
    ASSERT_TRUE(f.doc.Annotate("  !? ", " quiet "));
    // Annotate() leaves the modified flag alone; applyAnnotation(), used for values from the
    // dialog, sets it.
    EXPECT_FALSE(f.doc.isModified());
    EXPECT_TRUE(f.doc.applyAnnotation(" ! ", "  best  "));
    EXPECT_TRUE(f.doc.isModified());
    EXPECT_EQ(f.doc.moves().entry(1).marker, "!");
    EXPECT_EQ(f.doc.moves().entry(1).comment, "best");
    // The marker is glued to its move and the comment follows in braces. The leading blank is the
    // empty information text.
    EXPECT_EQ(f.doc.moveText(), " 11-15! {best} 23-19 ");
}

// ---------------------------------------------------------------------------------------------

TEST(StartPosition, EditorBoardBecomesTheStartAndEmptiesTheList)
{
    GameFixture f;
    ASSERT_TRUE(play(f.doc, "11-15 23-19"));
    f.doc.setModified(false);
    Position wanted;
    ASSERT_FALSE(parseFen("W:W18,K30:B5,14", wanted));
    // Takes the board through its digit string and back, so a piece lost in that conversion would
    // make the comparisons with wanted fail below.
    const auto board = boardFromDigitString(boardDigitString(wanted.toBoard()));
    ASSERT_TRUE(board);
    // A false result means the board was accepted; the refusals in the next test come back as
    // true.
    EXPECT_FALSE(f.doc.setStartPosition(*board, SideWhite));
    EXPECT_EQ(f.doc.moveCount(), 0);
    EXPECT_EQ(f.doc.startSide(), SideWhite);
    EXPECT_EQ(f.doc.sideToMove(), SideWhite);
    EXPECT_EQ(f.doc.board(), *board);
    EXPECT_EQ(f.doc.startBoard(), *board);
    EXPECT_EQ(f.doc.codes(), encode(wanted));
    EXPECT_TRUE(f.doc.isModified());
    // White's man on 18 can jump the man on 14 and land on 9, so a plain move with the same man is
    // refused.
    EXPECT_EQ(enter(f.doc, "18-15"), Click::Illegal); // White must take: 18x9
    EXPECT_EQ(enter(f.doc, "18x9"), Click::Moved);
    f.doc.first();
    // Going to the start now means the board that was set up and no longer the standard one.
    EXPECT_EQ(f.doc.board(), *board);
}

// Each row breaks a single rule: a square value that is no piece, no pieces at all, one man too
// many, or a side that does not exist. A move is played beforehand so that a refusal which still
// emptied the list would be noticed.
TEST(StartPosition, InvalidBoardsAreRefusedAndChangeNothing)
{
    Board unknown = standardStartBoard();
    unknown[static_cast<std::size_t>(square(15))] = 5;
    Board empty = standardStartBoard();
    // Clears the 32 playing squares only; the light squares keep what the standard board holds
    // there.
    for (int n = 1; n <= 32; ++n) empty[static_cast<std::size_t>(square(n))] = piece::Empty;
    Board thirteen = standardStartBoard();
    // Black starts with 12 men on squares 1 to 12, so one more on 13 makes 13.
    thirteen[static_cast<std::size_t>(square(13))] = piece::BlackMan;
    const struct {
        const char* name;
        Board board;
        int side;
    } cases[] = {{"unknownPiece", unknown, SideBlack},
                 {"noPieces", empty, SideBlack},
                 {"thirteenBlackPieces", thirteen, SideBlack},
                 {"noSuchSide", standardStartBoard(), 2}};
    for (const auto& c : cases) {
        GameFixture f;
        ASSERT_TRUE(play(f.doc, "11-15"));
        f.doc.setModified(false);
        EXPECT_TRUE(f.doc.setStartPosition(c.board, c.side)) << c.name;
        EXPECT_EQ(f.doc.moveCount(), 1) << c.name;
        EXPECT_EQ(f.doc.startSide(), StandardStartSide) << c.name;
        EXPECT_FALSE(f.doc.isModified()) << c.name;
    }
}

TEST(OpenClose, StepBackAtTheStartAndOnTheTrunkEnds)
{
    GameFixture f;
    // With an empty list there is no move to step back from, so both calls have to leave the
    // document at entry 0.
    f.doc.OpenVariation();
    f.doc.CloseVariation();
    EXPECT_EQ(f.doc.currentEntry(), 0);
    ASSERT_TRUE(play(f.doc, "11-15 23-19"));
    f.doc.CloseVariation(); // a close on the trunk walks back to the start and stops
    EXPECT_EQ(f.doc.currentEntry(), 0);
    ASSERT_TRUE(play(f.doc, "@2 ( 22-18")); // an alternative to 23-19
    // The listing gives the entries in list order, each as its move, a slash and its level, so the
    // 2 shows that 22-18 was taken as an alternative.
    EXPECT_EQ(listing(f.doc), "11-15/1 23-19/1 22-18/2");
}

// A variation dropped leaves the list as it was before its open, with the move it replaces
// current; whatever was nested in it goes too, and the variations around it close as before.
TEST(OpenClose, ADroppedVariationLeavesTheListAsBeforeItsOpen)
{
    struct Case {
        const char* name;
        std::string before;  // played first
        std::string dropped; // played after an open, then dropped
        std::string after;   // played after the drop
        std::string listing;
    };
    // In "nested inside" the inner close makes 22-18 current again, so 15-22 continues from there
    // before the whole variation is dropped. In "inside an open variation" the drop returns to
    // 22-18 with the outer variation still open, which is why the moves played afterwards begin
    // with a close. "beside an alternative" shows that 9-14 and 10-14, closed earlier, keep their
    // levels 2 and 3.
    const Case cases[] = {
        {"moves", "11-15 23-19", "( 22-18 15-22", "8-11", "11-15/1 23-19/1 8-11/1"},
        {"nested inside", "11-15 23-19", "( 22-18 ( 21-17 9-13 ) 15-22", "8-11", "11-15/1 23-19/1 8-11/1"},
        {"no move entered", "11-15 23-19", "(", "8-11", "11-15/1 23-19/1 8-11/1"},
        {"beside an alternative", "11-15 ( 9-14 ) ( 10-14 )", "( 12-16 24-20", "23-19",
         "11-15/1 9-14/2 10-14/3 23-19/1"},
        {"inside an open variation", "11-15 23-19 ( 22-18", "( 22-17", ") 8-11",
         "11-15/1 23-19/1 22-18/2 8-11/1"},
        {"the second of two", "11-15 23-19 ( 22-18 )", "( 21-17 9-13", "8-11",
         "11-15/1 23-19/1 22-18/2 8-11/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture f;
        ASSERT_TRUE(play(f.doc, c.before));
        // Taken before the open, as this is the state the drop has to bring back, entry for entry
        // and with the same current move.
        const int current = f.doc.currentEntry();
        const std::string listed = listing(f.doc);
        ASSERT_TRUE(play(f.doc, c.dropped));
        ASSERT_TRUE(f.doc.dropVariation());
        EXPECT_EQ(listing(f.doc), listed);
        EXPECT_EQ(f.doc.currentEntry(), current);
        EXPECT_EQ(f.doc.position(), replayTo(f.doc, current));
        ASSERT_TRUE(play(f.doc, c.after));
        EXPECT_EQ(listing(f.doc), c.listing);
        // Checks the positions held for the whole list, from the start at 0 to the last entry. One
        // left over from a dropped move would show here even if the listing looked right.
        for (int e = 0; e <= f.doc.moveCount(); ++e) EXPECT_EQ(f.doc.positionsAfter()[e], replayTo(f.doc, e));
        std::string record;
        EXPECT_FALSE(f.doc.recordText(record));
    }
}

// A variation whose first move followed the move already there shares its moves with that line:
// it is not dropped, and nothing changes; nor is there anything to drop without an open.
TEST(OpenClose, AVariationIsNotDroppedWhenItsMovesAreNotItsOwn)
{
    GameFixture f;
    // Nothing has been opened yet, so the drop has to refuse.
    EXPECT_FALSE(f.doc.dropVariation());
    ASSERT_TRUE(play(f.doc, "11-15 23-19 ( 23-19 8-11"));
    // 23-19 after the open only followed the move already there, so no alternative came into being
    // and 8-11 went onto the trunk at level 1. Dropping would take trunk moves away.
    EXPECT_EQ(listing(f.doc), "11-15/1 23-19/1 8-11/1");
    const int current = f.doc.currentEntry();
    EXPECT_FALSE(f.doc.dropVariation());
    EXPECT_EQ(listing(f.doc), "11-15/1 23-19/1 8-11/1");
    EXPECT_EQ(f.doc.currentEntry(), current);
    // The close still works after the refused drop: it returns to 23-19, so 9-14 comes in beside
    // 8-11 as its alternative, at level 2.
    f.doc.CloseVariation();
    ASSERT_TRUE(play(f.doc, "9-14"));
    EXPECT_EQ(listing(f.doc), "11-15/1 23-19/1 8-11/1 9-14/2");
}

// A second alternative lies right after the first move of the first one, a level deeper; its
// close still returns to the move both replace, so the line goes on from there.
TEST(OpenClose, AlternativesSideBySideCloseToTheMoveTheyReplace)
{
    GameFixture f;
    ASSERT_TRUE(play(f.doc, "11-15 ( 9-14 22-17 ( 23-18 ) ) ( 10-14 ) ( 12-16 24-20 ) 23-19 8-11"));
    // 9-14, 10-14 and 12-16 all replace 11-15, yet their levels rise 2, 3, 4. The later two stand
    // before 22-17, the second move of the first alternative, so the list order is not the order
    // of entry.
    EXPECT_EQ(listing(f.doc), "11-15/1 9-14/2 10-14/3 12-16/4 24-20/4 22-17/2 23-18/3 23-19/1 8-11/1");
    // Another alternative to 11-15 is opened and closed, which leads back to 11-15. 22-18 then
    // competes with the 23-19 that already follows there, hence its level 2.
    ASSERT_TRUE(play(f.doc, "@1 ( 9-13 ) 22-18"));
    EXPECT_EQ(f.doc.moves().level(f.doc.currentEntry()), 2) << "22-18 is an alternative to 23-19";
}

} // namespace
} // namespace cb::test
