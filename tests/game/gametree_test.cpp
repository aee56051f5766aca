// The move list with its variations: where moves go, the move text, paths, Promote and delete
// remainder. Games are built through the document, so every move is a legal one.
#include "gametestsupport.h"

#include "movegen.h"
#include "positionwalk.h"
#include "squares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

namespace cb::test {
namespace {

// Trunk 11-15 23-19 8-11 22-17; 22-18 15x22 25x18 replaces 23-19, and inside it 26x17 replaces
// 25x18. Entries: 1 11-15, 2 23-19, 3 22-18, 4 15x22, 5 25x18, 6 26x17, 7 8-11, 8 22-17.
constexpr const char* NestedGame = "11-15 23-19 8-11 22-17 @1 22-18 15x22 25x18 @4 26x17";
// Three alternatives to 23-19, each one level deeper than the one before.
constexpr const char* ChainGame = "11-15 23-19 @1 22-18 @1 24-20 @1 21-17";
// The export's way of writing alternatives to one move, read as the PDN import drives a game.
constexpr const char* PdnGame = "11-15 ( 9-14 ( 10-14 24-19 ) 22-17 ) 23-19";

// Holds a fixture whose game has been filled from a script. After construction the document stands
// where the script ended, so a test that needs another entry must position first. Tests that check
// what the prompter was shown use GameFixture directly instead.
struct Built {
    GameFixture f{};
    explicit Built(const char* script)
    {
        // Set before the script runs, so that the whole game is entered with the flag off.
        f.flags.interactive = false;
        // A constructor cannot use the ASSERT macros, which return from the function. A refused
        // move is therefore recorded as a failure and the test goes on with the shorter game.
        EXPECT_TRUE(play(f.doc, script)) << script;
    }
    GameDocument& doc() { return f.doc; }
};

// Cuts a span out of the move text. The end is exclusive: in " 11-15 " the span {1, 6} gives
// "11-15". A start beyond the text makes substr throw, while a start equal to its size gives an
// empty string.
std::string spanText(const GameDocument& doc, TextSpan span)
{
    return doc.moveText().substr(static_cast<std::size_t>(span.start),
                                 static_cast<std::size_t>(span.end - span.start));
}

// ---------------------------------------------------------------------------------------------

struct TextCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its table.
    const char* name;
    const char* script;
    const char* listing;
    const char* text; // the move text after the information text " "
};

class MoveTextTable : public testing::TestWithParam<TextCase> {};

TEST_P(MoveTextTable, ListAndText)
{
    Built g(GetParam().script);
    EXPECT_EQ(listing(g.doc()), GetParam().listing);
    // With no game information set, the text still begins with one blank, which belongs to entry
    // 0. The moves therefore start at offset 1.
    EXPECT_EQ(g.doc().moveText(), std::string(" ") + GetParam().text);
}

// The bracket shows the level: "(" for 2, "[" for 3 and "<" for 4. In ChainGame each later
// alternative sits inside the one before, so all three brackets close together at the end. In
// NestedGame the trunk's 8-11 comes after the whole variation, although it was entered before it.
INSTANTIATE_TEST_SUITE_P(
    Games, MoveTextTable,
    testing::Values(
        TextCase{"continuations", "11-15 23-19 8-11", "11-15/1 23-19/1 8-11/1", "11-15 23-19 8-11 "},
        TextCase{"alternativesDeeperEachTime", ChainGame, "11-15/1 23-19/1 22-18/2 24-20/3 21-17/4",
                 "11-15 23-19 ( 22-18 [ 24-20 < 21-17 > ] ) "},
        TextCase{"variationThenTrunkContinues", NestedGame,
                 "11-15/1 23-19/1 22-18/2 15x22/2 25x18/2 26x17/3 8-11/1 22-17/1",
                 "11-15 23-19 ( 22-18 15x22 25x18 [ 26x17 ] ) 8-11 22-17 "},
        TextCase{"pdnNestedAlternatives", PdnGame, "11-15/1 9-14/2 10-14/3 24-19/3 22-17/2 23-19/1",
                 "11-15 ( 9-14 [ 10-14 24-19 ] 22-17 ) 23-19 "},
        TextCase{"alternativeToFirstMove", "11-15 @0 9-14 22-17", "11-15/1 9-14/2 22-17/2",
                 "11-15 ( 9-14 22-17 ) "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MoveText, ExampleWithMarkerAndAlternative)
{
    // At "@2" the move 9-14 already follows 23-19, so 8-11 becomes an alternative to 9-14 at level
    // 2 and 22-17 continues it.
    Built g("11-15 23-19 9-14 @2 8-11 22-17");
    // The script ends on entry 5. Without this step the marker would not go to 23-19.
    g.doc().positionAtEntry(2);
    g.doc().Annotate("!", "");
    EXPECT_EQ(g.doc().moveText(), " 11-15 23-19! 9-14 ( 8-11 22-17 ) ");
    EXPECT_EQ(listing(g.doc()), "11-15/1 23-19!/1 9-14/1 8-11/2 22-17/2");
}

TEST(MoveText, CommentAndInformationText)
{
    Built g("11-15 23-19");
    GameInformation info;
    info.event = "Open";
    g.doc().setInformation(info);
    // Goes to the last move played, 23-19. The blanks around the marker and the comment are
    // dropped before they reach the text.
    g.doc().Annotate(" ? ", "  a sound reply ");
    EXPECT_EQ(g.doc().moveText(), "[Event:Open] 11-15 23-19? {a sound reply} ");
    // "[Event:Open] " is 13 characters with its blank, and "11-15 " adds 6, so entry 1 ends at 19.
    // "23-19? " takes 7 and "{a sound reply} " 16, which brings the text to 42. Each span includes
    // the trailing blank, so the next one starts where it ends.
    EXPECT_EQ(g.doc().textSpan(0), (TextSpan{0, 13}));
    EXPECT_EQ(g.doc().textSpan(1), (TextSpan{13, 19}));
    EXPECT_EQ(g.doc().textSpan(3), (TextSpan{42, 42})); // the end entry
}

struct HighlightCase {
    const char* name;
    int entry;
    const char* highlighted;
};

class HighlightTable : public testing::TestWithParam<HighlightCase> {};

// The highlight drops blanks and variation brackets at both ends of an entry's part.
TEST_P(HighlightTable, TrimmedSpan)
{
    Built g(PdnGame);
    g.doc().positionAtEntry(GetParam().entry);
    // Entry 4 owns "24-19 ] ", which trims to "24-19". Entry 0 is the exception to the trimming:
    // its part is a single blank and stays highlighted as it is.
    EXPECT_EQ(spanText(g.doc(), g.doc().highlight()), GetParam().highlighted);
}

INSTANTIATE_TEST_SUITE_P(PdnGame, HighlightTable,
                         testing::Values(HighlightCase{"root", 0, " "}, HighlightCase{"trunk", 1, "11-15"},
                                         HighlightCase{"opensVariation", 2, "9-14"},
                                         HighlightCase{"opensDeeper", 3, "10-14"},
                                         HighlightCase{"closesOne", 4, "24-19"},
                                         HighlightCase{"closesAndTrunkFollows", 5, "22-17"},
                                         HighlightCase{"last", 6, "23-19"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MoveText, OffsetFindsTheEntryUnderIt)
{
    Built g(PdnGame); // " 11-15 ( 9-14 [ 10-14 24-19 ] 22-17 ) 23-19 "
    const std::string& text = g.doc().moveText();
    // An opening bracket belongs to the move it introduces: offset 7 is "(" and finds entry 2. A
    // closing bracket belongs to the move before it: "]" finds entry 4, 24-19. The blank at offset
    // 6 still counts as 11-15, and an offset far past the end settles on the last entry.
    const struct {
        int offset;
        int entry;
    } cases[] = {{0, 0},
                 {1, 1},
                 {6, 1},
                 {7, 2},
                 {8, 2},
                 {static_cast<int>(text.find("10-14")), 3},
                 {static_cast<int>(text.find("] 22")), 4},
                 {static_cast<int>(text.size()) - 1, 6},
                 {static_cast<int>(text.size()) + 40, 6}};
    for (const auto& c : cases) {
        g.doc().positionAtOffset(c.offset);
        EXPECT_EQ(g.doc().currentEntry(), c.entry) << "offset " << c.offset;
    }
}

TEST(MoveText, NotationChangeRewritesEveryMove)
{
    Built g("11-15 22-18 15x22");
    g.doc().setNotation(NotationMode::Algebraic);
    EXPECT_EQ(g.doc().moveText(), " c3-d4 f6-e5 d4xf6 ");
    // Hiding affects the square labels only. The move text stays in the mode set last, here
    // algebraic.
    g.doc().hideNotation();
    EXPECT_EQ(g.doc().moveText(), " c3-d4 f6-e5 d4xf6 ");
    EXPECT_FALSE(g.doc().showNotation());
    EXPECT_EQ(g.doc().squareLabel(0), "");
    // Choosing a mode also brings the labels back after hideNotation.
    g.doc().setNotation(NotationMode::Standard);
    EXPECT_EQ(g.doc().moveText(), " 11-15 22-18 15x22 ");
    EXPECT_EQ(g.doc().squareLabel(0), "4");
}

// ---------------------------------------------------------------------------------------------

struct PathCase {
    const char* name;
    int target;
    // Entry numbers from the first move to the target inclusive. The start position has no number
    // in it, so the path for entry 0 is empty.
    std::vector<int> path;
};

class PathTable : public testing::TestWithParam<PathCase> {};

// A replay plays the moves before the branch, then the alternative, never the move it replaces.
TEST_P(PathTable, NestedGame)
{
    Built g(NestedGame);
    g.doc().positionAtEntry(GetParam().target);
    EXPECT_EQ(g.doc().path(), GetParam().path);
    // The rules engine plays the same path separately, so an error in the document's own
    // positioning cannot hide in both results.
    EXPECT_EQ(g.doc().position(), replayTo(g.doc(), GetParam().target));
}

// Entry 6 replaces entry 5, so its path is 1, 3, 4, 6 without 5. Entry 7 continues the trunk after
// 2, so the variation in entries 3 to 6 is left out although it stands between them in the list.
INSTANTIATE_TEST_SUITE_P(Entries, PathTable,
                         testing::Values(PathCase{"start", 0, {}}, PathCase{"trunk", 2, {1, 2}},
                                         PathCase{"variationStart", 3, {1, 3}},
                                         PathCase{"variationEnd", 5, {1, 3, 4, 5}},
                                         PathCase{"nestedAlternative", 6, {1, 3, 4, 6}},
                                         PathCase{"trunkAfterVariation", 7, {1, 2, 7}},
                                         PathCase{"trunkEnd", 8, {1, 2, 7, 8}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Positioning, InsideAnAlternativeMatchesTheLinePlayedAlone)
{
    Built g(NestedGame);
    g.doc().positionAtEntry(6);
    // The same four moves without any branch. Here the last move is entry 4 and not 6, so only the
    // position can be compared, not the entry number. The document already stands on it after the
    // script.
    Built alone("11-15 22-18 15x22 26x17");
    EXPECT_EQ(g.doc().board(), alone.doc().board());
    EXPECT_EQ(g.doc().sideToMove(), alone.doc().sideToMove());
    EXPECT_EQ(g.doc().codes(), alone.doc().codes());
}

// ---------------------------------------------------------------------------------------------

// Every move of a list with the position it is played from: Promote must keep this set.
std::vector<std::tuple<int, int, std::uint32_t, std::uint32_t, std::uint32_t, int>>
movesWithPositions(const GameDocument& doc)
{
    // Entry numbers and levels are left out on purpose, because Promote changes both. What remains
    // is the move and the position before it, which must survive the exchange.
    std::vector<std::tuple<int, int, std::uint32_t, std::uint32_t, std::uint32_t, int>> out;
    for (int e = 1; e <= doc.moveCount(); ++e) {
        std::vector<int> path = doc.moves().pathTo(e);
        Position before = doc.startPosition();
        // The path ends with e itself, so the loop stops one short to leave the position before
        // the move. Writing i + 1 on the left avoids the unsigned wrap that size() - 1 would give
        // for an empty path.
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            const MoveEntry& m = doc.moves().entry(path[i]);
            EXPECT_TRUE(playListMove(before, m.from, m.to));
        }
        const MoveEntry& m = doc.moves().entry(e);
        out.emplace_back(m.from, m.to, before.black, before.white, before.kings, before.side);
        // Played on a copy purely to check that the move is legal there. The recorded values are
        // those from before it.
        Position after = before;
        EXPECT_TRUE(playListMove(after, m.from, m.to)) << "entry " << e << " " << m.text;
    }
    // Promote reorders the list, so both results are sorted before they are compared. Equal items
    // are kept, so a lost or doubled move would show too.
    std::sort(out.begin(), out.end());
    return out;
}

struct PromoteCase {
    const char* name;
    const char* script;
    int at;
    const char* listing;
};

class PromoteTable : public testing::TestWithParam<PromoteCase> {};

TEST_P(PromoteTable, ExchangesVariationWithItsParentLine)
{
    Built g(GetParam().script);
    const auto before = movesWithPositions(g.doc());
    // Cleared here so that the flag found set at the end comes from Promote and not from entering
    // the game.
    g.doc().setModified(false);
    g.doc().positionAtEntry(GetParam().at);
    ASSERT_TRUE(g.doc().Promote());
    EXPECT_EQ(listing(g.doc()), GetParam().listing);
    EXPECT_EQ(g.doc().currentEntry(), GetParam().at); // the number stays, the entry there changed
    EXPECT_EQ(movesWithPositions(g.doc()), before);
    EXPECT_EQ(g.doc().position(), replayTo(g.doc(), GetParam().at));
    EXPECT_TRUE(g.doc().isModified());
}

// Promote works on the whole line that holds the entry, from its branch on. In the second case
// entry 4 is 15x22, in the middle of its variation, yet 22-18 moves up to the trunk. The old trunk
// 23-19 8-11 22-17 follows it at level 2, then 15x22 25x18 at level 1, so entry 4 is now 8-11. One
// call raises a line by one level: 24-20 in ChainGame goes from 3 to 2, not to the trunk.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromoteTable,
    testing::Values(
        PromoteCase{"onlyMoveAtLastTrunkMove", "11-15 23-19 @1 22-18", 3, "11-15/1 22-18/1 23-19/2"},
        PromoteCase{"variationAndParentLineBothContinue", "11-15 23-19 8-11 22-17 @1 22-18 15x22 25x18", 4,
                    "11-15/1 22-18/1 23-19/2 8-11/2 22-17/2 15x22/1 25x18/1"},
        PromoteCase{"nestedVariationKeepsItsDepthInItsLine", NestedGame, 3,
                    "11-15/1 22-18/1 23-19/2 8-11/2 22-17/2 15x22/1 25x18/1 26x17/2"},
        PromoteCase{"nestedVariationPromotedOneLevel", NestedGame, 6,
                    "11-15/1 23-19/1 22-18/2 15x22/2 26x17/2 25x18/3 8-11/1 22-17/1"},
        // Alternatives written after the promoted move's first move are alternatives to the
        // parent as well: they stay directly after it, at their depth.
        PromoteCase{"firstOfTwoAlternatives", "11-15 23-19 @1 22-18 @1 24-20", 3,
                    "11-15/1 22-18/1 23-19/2 24-20/3"},
        PromoteCase{"middleOfThreeAlternatives", ChainGame, 4, "11-15/1 23-19/1 24-20/2 22-18/3 21-17/4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Promote, TrunkMoveIsRefusedWithMessage)
{
    GameFixture f;
    ASSERT_TRUE(play(f.doc, "11-15 23-19 @1 22-18"));
    f.doc.setModified(false);
    f.doc.positionAtEntry(2);
    EXPECT_FALSE(f.doc.Promote());
    ASSERT_EQ(f.prompter.shown.size(), 1u);
    EXPECT_EQ(f.prompter.last().title, "Error!");
    EXPECT_EQ(f.prompter.last().text, "This move is already in the trunk variation!");
    EXPECT_EQ(listing(f.doc), "11-15/1 23-19/1 22-18/2");
    EXPECT_FALSE(f.doc.isModified());

    // Empties the record, so that the check below sees only what the menu command shows.
    f.prompter.clear();
    f.doc.positionAtEntry(0);
    // On the start entry there is no move to promote. The command still counts as handled, but it
    // shows no message and leaves the game unmodified, unlike the refusal for a trunk move above.
    EXPECT_TRUE(f.doc.runMenuCommand(gamecommand::Promote));
    EXPECT_FALSE(f.doc.isModified());
    EXPECT_TRUE(f.prompter.shown.empty());
}

// ---------------------------------------------------------------------------------------------

struct DeleteCase {
    const char* name;
    const char* script;
    int at;
    const char* listing;
    // The entry selected afterwards: the number just before the deleted one, or 0 at the start.
    // This goes by list order, not by path. Deleting the variation at entry 3 selects 2, the move
    // it replaced, and not 1, the move it was played from.
    int current;
};

class DeleteTable : public testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteTable, RemovesTheRemainderAfterYes)
{
    GameFixture f;
    ASSERT_TRUE(play(f.doc, GetParam().script));
    f.doc.positionAtEntry(GetParam().at);
    f.doc.setModified(false);
    // The answer must be queued before the key is handled, because the question is asked and
    // answered within that call.
    f.prompter.script({Answer::Yes});
    f.doc.handleMoveTextKey(GameDocument::MoveKey::Delete);
    ASSERT_EQ(f.prompter.shown.size(), 1u);
    EXPECT_EQ(f.prompter.last().title, "Confirm...");
    EXPECT_EQ(f.prompter.last().buttons, MessageButtons::YesNo);
    EXPECT_EQ(f.prompter.last().text,
              "This will delete the remainder of the current variation and all of its "
              "sub-variations! Are you sure you want to proceed?");
    EXPECT_EQ(listing(f.doc), GetParam().listing);
    EXPECT_EQ(f.doc.currentEntry(), GetParam().current);
    EXPECT_EQ(f.doc.position(), replayTo(f.doc, GetParam().current));
    // One item for the start position and one for each move, so the deletion must shorten this
    // list together with the moves.
    EXPECT_EQ(f.doc.codesAfterEntries().size(), static_cast<std::size_t>(f.doc.moveCount()) + 1);
    EXPECT_TRUE(f.doc.isModified());
}

// Deleting a trunk move takes its alternatives with it: at entry 2 only 11-15 is left. Deleting
// inside a variation stops at the end of that variation: at entry 4 the moves 15x22, 25x18 and
// 26x17 go, while 22-18 and the trunk's 8-11 22-17 stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteTable,
    testing::Values(DeleteCase{"trunkRemainderWithItsVariations", NestedGame, 2, "11-15/1", 1},
                    DeleteCase{"firstMoveOfVariationRemovesItWhole", NestedGame, 3,
                               "11-15/1 23-19/1 8-11/1 22-17/1", 2},
                    DeleteCase{"insideVariation", NestedGame, 4, "11-15/1 23-19/1 22-18/2 8-11/1 22-17/1", 3},
                    DeleteCase{"nestedAlternativeOnly", NestedGame, 6,
                               "11-15/1 23-19/1 22-18/2 15x22/2 25x18/2 8-11/1 22-17/1", 5},
                    DeleteCase{"atTheStartEverything", NestedGame, 0, "", 0},
                    DeleteCase{"lastAlternativeOfChain", ChainGame, 5, "11-15/1 23-19/1 22-18/2 24-20/3", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeleteRemainder, NoOrNothingToDeleteChangesNothing)
{
    GameFixture f;
    f.doc.handleMoveTextKey(GameDocument::MoveKey::Delete);
    EXPECT_TRUE(f.prompter.shown.empty()); // no moves: no question

    ASSERT_TRUE(play(f.doc, NestedGame));
    f.doc.positionAtEntry(3);
    f.doc.setModified(false);
    f.prompter.script({Answer::No});
    EXPECT_FALSE(f.doc.deleteRemainder());
    // The earlier call on the empty game showed nothing, so the single message is the question
    // just answered with No.
    EXPECT_EQ(f.prompter.shown.size(), 1u);
    EXPECT_EQ(f.doc.moveCount(), 8);
    EXPECT_EQ(f.doc.currentEntry(), 3);
    EXPECT_FALSE(f.doc.isModified());
}

// Answers like the scripted prompter, after running whileShown, as the events a real message
// box lets through while it waits for the answer.
struct WaitingPrompter : ScriptedPrompter {
    std::function<void()> whileShown;
    Answer show(const Message& message) override
    {
        // Runs before the base class takes the next scripted answer, so its effects on the
        // document come while the question is still open. An empty function is skipped, since
        // calling it would throw.
        if (whileShown) whileShown();
        return ScriptedPrompter::show(message);
    }
};

TEST(DeleteRemainder, ReplayTicksWaitForTheAnswer)
{
    // Built by hand because GameFixture holds a plain ScriptedPrompter. The prompter and flags are
    // declared before the document, so they are destroyed after it.
    WaitingPrompter prompter;
    SessionFlags flags;
    GameDocument doc(prompter, flags);
    ASSERT_TRUE(play(doc, "11-15 23-19 8-11 22-17"));
    doc.positionAtEntry(2);
    doc.toggleReplay();
    ASSERT_TRUE(doc.isReplayRunning());
    // Two ticks would carry the replay from entry 2 to entry 4 if they took effect during the
    // question. The deletion would then remove only 22-17 instead of everything from 23-19 on.
    prompter.whileShown = [&] {
        doc.replayTick();
        doc.replayTick();
    };
    prompter.script({Answer::Yes});
    EXPECT_TRUE(doc.deleteRemainder());
    // The move asked about is deleted, with the rest of its line.
    EXPECT_EQ(listing(doc), "11-15/1");
    EXPECT_EQ(doc.currentEntry(), 1);
    // The ticks are held back only during the question. The replay itself is not stopped by the
    // deletion.
    EXPECT_TRUE(doc.isReplayRunning());
}

// The entry the same moves reach in another list of the game: what a search list's marked entry
// becomes when the game is saved again after a change.
TEST(SameEntry, FollowsTheMovesIntoTheOtherList)
{
    Built before(NestedGame);
    // The same game with an alternative 9-14 to the first move put in first: every entry after
    // it moves one place on.
    Built after("11-15 23-19 8-11 22-17 @1 22-18 15x22 25x18 @4 26x17 @0 9-14");
    const GameTree& a = before.doc().moves();
    const GameTree& b = after.doc().moves();
    // Confirms that the inserted move stands at entry 2, on which the shifted numbers below
    // depend.
    ASSERT_EQ(b.entry(2).text, "9-14");
    EXPECT_EQ(a.sameEntryIn(0, b), 0);
    for (int e = 1; e <= a.moveCount(); ++e) {
        const int same = a.sameEntryIn(e, b);
        // No match is reported as -1, so the test must stop here before that value is used as an
        // entry number.
        ASSERT_GT(same, 0) << e;
        EXPECT_EQ(b.entry(same).text, a.entry(e).text) << e;
        // Equal text alone could be the same move somewhere else in the game. The path length also
        // checks that it lies equally deep in its line.
        EXPECT_EQ(b.pathTo(same).size(), a.pathTo(e).size()) << e;
    }
    EXPECT_EQ(a.sameEntryIn(7, b), 8); // 8-11 on the trunk
    EXPECT_EQ(a.sameEntryIn(6, b), 7); // 26x17 inside the variation
    // A line the other list does not hold, and entries outside the list.
    EXPECT_EQ(b.sameEntryIn(2, a), -1);
    EXPECT_EQ(a.sameEntryIn(a.moveCount() + 1, b), -1);
    EXPECT_EQ(a.sameEntryIn(-1, b), -1);
    // Within one list every entry is itself.
    for (int e = 0; e <= a.moveCount(); ++e) EXPECT_EQ(a.sameEntryIn(e, a), e);
}

} // namespace
} // namespace cb::test
