// Undo and Redo of a game document: every change to the game comes back as it was, many levels
// deep, with the modified flag following the saved state.
#include "gametestsupport.h"

#include "fen.h"
#include "positioncodes.h"
#include "recordtext.h"

#include <gtest/gtest.h>

#include <functional>

namespace cb::test {
namespace {

// What undo must bring back: the moves with their annotations, the current entry, the board
// and the start, the information and the move text.
struct Snapshot {
    // Holds moves, markers, comments and levels in one string, so a failed comparison shows
    // directly which entry differs.
    std::string listing;
    int current = 0;
    PositionCodes codes;
    int startSide = 0;
    GameInformation info;
    std::string text;
    // Compares every field, and the compiler derives != from it, which ASSERT_NE uses. The
    // modified flag is no field here: undo does not restore it with the game but sets it by the
    // saved state, so the tests check it on its own.
    bool operator==(const Snapshot&) const = default;
};

// The values are matched to the fields by position, so this order has to follow the order of
// declaration in Snapshot.
Snapshot snapshot(const GameDocument& doc)
{
    return {listing(doc), doc.currentEntry(), doc.codes(), doc.startSide(), doc.information(), doc.moveText()};
}

struct ChangeCase {
    const char* name;
    const char* before; // moves played first; the document is then marked saved
    // Makes one change and returns whether it took place, so a change that was refused fails the
    // test before any undo is tried.
    std::function<bool(GameFixture&)> change;
};

class ChangeTable : public testing::TestWithParam<ChangeCase> {};

// Goes once around the circle: saved, changed, undone, redone. The moves of the script are in the
// history as well, so a single undo must take back the whole change under test and nothing before
// it.
TEST_P(ChangeTable, UndoRestoresTheSavedGameAndRedoTheChange)
{
    const ChangeCase& c = GetParam();
    GameFixture f;
    // Has to come before the script, since a document keeps no history until levels are set.
    f.doc.setUndoLevels(100);
    ASSERT_TRUE(play(f.doc, c.before));
    f.doc.setModified(false);
    const Snapshot saved = snapshot(f.doc);

    ASSERT_TRUE(c.change(f));
    const Snapshot changed = snapshot(f.doc);
    // Guards against a case that changes nothing visible, for which the comparisons after undo and
    // redo would hold without proving anything.
    ASSERT_NE(changed, saved);
    EXPECT_TRUE(f.doc.isModified());
    EXPECT_TRUE(f.doc.canUndo());
    EXPECT_FALSE(f.doc.canRedo());

    ASSERT_TRUE(f.doc.undo());
    EXPECT_EQ(snapshot(f.doc), saved);
    EXPECT_FALSE(f.doc.isModified());
    EXPECT_EQ(f.doc.captionText(), "New Game ");
    // The board is the position the list gives at the current entry, not a stale one.
    EXPECT_EQ(f.doc.codes(), encode(replayTo(f.doc, f.doc.currentEntry())));
    EXPECT_TRUE(f.doc.canRedo());

    ASSERT_TRUE(f.doc.redo());
    EXPECT_EQ(snapshot(f.doc), changed);
    EXPECT_TRUE(f.doc.isModified());
    EXPECT_FALSE(f.doc.canRedo());
}

GameInformation openEvent()
{
    GameInformation info;
    info.event = "Open";
    // Packs the date into one number, the year above one byte each for month and day: 1995 * 65536
    // + 5 * 256 + 21 = 130745621.
    info.date = 1995 * 65536 + 5 * 256 + 21;
    return info;
}

// The closing "@1" or "@2" of a script only moves the current entry, which decides what the change
// acts on. After "@1" the move 22-18 becomes an alternative to 23-19, and after "@2" the deletion
// takes 23-19 and 8-11.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeTable,
    testing::Values(
        ChangeCase{"moveEntered", "11-15", [](GameFixture& f) { return enter(f.doc, "23-19") == GameDocument::ClickResult::Moved; }},
        ChangeCase{"alternativeEntered", "11-15 23-19 @1",
                   [](GameFixture& f) { return play(f.doc, "22-18"); }},
        ChangeCase{"deleteRemainder", "11-15 23-19 8-11 @2",
                   [](GameFixture& f) {
                       // The deletion asks first, so the answer is queued before the call.
                       f.prompter.script({Answer::Yes});
                       return f.doc.deleteRemainder();
                   }},
        ChangeCase{"promote", "11-15 23-19 @1 22-18", [](GameFixture& f) { return f.doc.Promote(); }},
        ChangeCase{"annotation", "11-15 23-19",
                   [](GameFixture& f) { return f.doc.applyAnnotation("!", "the best move"); }},
        ChangeCase{"information", "11-15",
                   [](GameFixture& f) {
                       f.doc.applyInformation(openEvent());
                       return true;
                   }},
        ChangeCase{"newStart", "11-15 23-19",
                   [](GameFixture& f) {
                       Position start;
                       // Both calls return an error when they fail and nothing when they succeed,
                       // so each is negated to give true for success.
                       return !parseFen("W:W18,K30:B5,14", start) && !f.doc.setStartPosition(start);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Records a snapshot after every change and then walks the history down and up against that list.
// The 40 moves and the annotations at i = 5, 15, 25 and 35 make 44 changes and, with the empty
// game, 45 snapshots, well below the 1000 levels set.
TEST(Undo, ManyLevelsBackToTheEmptyGameAndForwardAgain)
{
    GameFixture f;
    f.doc.setUndoLevels(1000);
    std::vector<Snapshot> states{snapshot(f.doc)};
    for (int i = 0; i < 40; ++i) {
        // A forced capture may leave one move only.
        if (enterLegal(f.doc, i % 3) != GameDocument::ClickResult::Moved) {
            // Falls back to the first legal move when the index i % 3 is past the end of the legal
            // moves.
            ASSERT_EQ(enterLegal(f.doc, 0), GameDocument::ClickResult::Moved) << i;
        }
        states.push_back(snapshot(f.doc));
        if (i % 10 == 5) {
            ASSERT_TRUE(f.doc.applyAnnotation("?", "move " + std::to_string(i)));
            states.push_back(snapshot(f.doc));
        }
    }
    // The last snapshot is the state the document is in already, so the first undo has to give the
    // one before it.
    for (int i = static_cast<int>(states.size()) - 2; i >= 0; --i) {
        ASSERT_TRUE(f.doc.undo()) << i;
        ASSERT_EQ(snapshot(f.doc), states[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_FALSE(f.doc.undo());
    // The new, empty game counts as the saved state, so undoing everything clears the flag
    // although nothing was saved in between.
    EXPECT_FALSE(f.doc.isModified());
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(f.doc.redo()) << i;
        ASSERT_EQ(snapshot(f.doc), states[i]) << i;
    }
    EXPECT_FALSE(f.doc.redo());
    // The positions kept for every entry came back with the moves.
    for (int e = 0; e <= f.doc.moveCount(); ++e) {
        // Moving through the list is no change to the game. It is used here to compare the codes
        // kept for each entry with a replay, since the snapshots saw only the current one.
        ASSERT_TRUE(f.doc.positionAtEntry(e));
        ASSERT_EQ(f.doc.codes(), encode(replayTo(f.doc, e))) << e;
    }
}

// Five moves are played and the game is marked saved after the third. Undo passes through four,
// three and two moves and redo goes back through three and four; only the stop at three is
// unmodified, whichever side it is reached from.
TEST(Undo, ModifiedFollowsTheSavedStateEitherWay)
{
    GameFixture f;
    f.doc.setUndoLevels(100);
    ASSERT_TRUE(play(f.doc, "11-15 23-19 8-11"));
    f.doc.setModified(false); // saved after three moves
    ASSERT_TRUE(play(f.doc, "22-17 9-13"));
    ASSERT_TRUE(f.doc.undo());
    EXPECT_TRUE(f.doc.isModified());
    ASSERT_TRUE(f.doc.undo());
    EXPECT_FALSE(f.doc.isModified()); // back at the saved game
    ASSERT_TRUE(f.doc.undo());
    EXPECT_TRUE(f.doc.isModified()); // before the saved game
    ASSERT_TRUE(f.doc.redo());
    EXPECT_FALSE(f.doc.isModified());
    ASSERT_TRUE(f.doc.redo());
    EXPECT_TRUE(f.doc.isModified());
}

// Undoing 23-19 and playing 22-18 in its place removes 23-19 from the history, and the saved state
// goes with it. The two undo steps lead to one move and to none, and neither may pass for the
// saved game.
TEST(Undo, ANewChangeDropsWhatCouldBeRedone)
{
    GameFixture f;
    f.doc.setUndoLevels(100);
    ASSERT_TRUE(play(f.doc, "11-15 23-19"));
    f.doc.setModified(false);
    ASSERT_TRUE(f.doc.undo());
    ASSERT_TRUE(play(f.doc, "22-18"));
    EXPECT_FALSE(f.doc.canRedo());
    EXPECT_EQ(listing(f.doc), "11-15/1 22-18/1");
    // The saved state (23-19) can no longer be reached: every step from here is modified.
    ASSERT_TRUE(f.doc.undo());
    EXPECT_TRUE(f.doc.isModified());
    ASSERT_TRUE(f.doc.undo());
    EXPECT_TRUE(f.doc.isModified());
}

// With 3 levels, the two oldest of the five moves drop out of the history. Undo then succeeds
// three times, and 11-15 23-19 remain as moves that can no longer be taken back.
TEST(Undo, LevelsBoundTheHistoryAndNoneIsTheDefault)
{
    GameFixture plain;
    ASSERT_TRUE(play(plain.doc, "11-15 23-19"));
    EXPECT_FALSE(plain.doc.canUndo());
    EXPECT_FALSE(plain.doc.undo());
    EXPECT_EQ(listing(plain.doc), "11-15/1 23-19/1");

    GameFixture f;
    f.doc.setUndoLevels(3);
    ASSERT_TRUE(play(f.doc, "11-15 23-19 8-11 22-17 9-13"));
    int undone = 0;
    while (f.doc.undo()) ++undone;
    EXPECT_EQ(undone, 3);
    EXPECT_EQ(listing(f.doc), "11-15/1 23-19/1");
}

TEST(Undo, LoadingAGameForgetsTheHistory)
{
    GameFixture f;
    f.doc.setUndoLevels(100);
    ASSERT_TRUE(play(f.doc, "11-15 23-19"));
    std::string record;
    ASSERT_FALSE(f.doc.recordText(record));
    // Makes the game differ from the record, so reading it has to replace the moves while a
    // history exists.
    ASSERT_TRUE(play(f.doc, "8-11"));
    ASSERT_FALSE(f.doc.readRecordText(record));
    // Sets the information as part of loading and adds no undo step, unlike applyInformation,
    // which the table above checks as a change that can be undone.
    f.doc.setInformation(openEvent());
    f.doc.setModified(false);
    EXPECT_FALSE(f.doc.canUndo());
    EXPECT_FALSE(f.doc.undo());
    EXPECT_EQ(listing(f.doc), "11-15/1 23-19/1");
    EXPECT_EQ(f.doc.information(), openEvent());
}

// Notation and rotation are views and take no undo step, so the first undo takes back 23-19 and
// not the rotation. That step was recorded while Standard was shown, yet the moves it brings back
// have to appear in Algebraic, and redo has to do the same.
TEST(Undo, ViewsStayAsTheyAreAndTextsFollowTheNotationShown)
{
    GameFixture f;
    f.doc.setUndoLevels(100);
    ASSERT_TRUE(play(f.doc, "11-15 23-19"));
    f.doc.setNotation(NotationMode::Algebraic);
    f.doc.rotate();
    const std::string algebraic = f.doc.moveText();
    const std::string first = f.doc.moves().entry(1).text;
    ASSERT_NE(first, "11-15");
    ASSERT_TRUE(f.doc.undo());
    EXPECT_TRUE(f.doc.rotated());
    EXPECT_EQ(f.doc.notationMode(), NotationMode::Algebraic);
    EXPECT_EQ(f.doc.moves().entry(1).text, first);
    EXPECT_EQ(f.doc.moveText(), " " + first + " ");
    ASSERT_TRUE(f.doc.redo());
    EXPECT_EQ(f.doc.moveText(), algebraic);
}

} // namespace
} // namespace cb::test
