// The document builds its move text, board and path only when they are read and positions from
// the positions it keeps. The reference document rebuilds the move text and replays from the
// start through the position library after every change; both must show the same game at every
// step. The position codes saved per entry must equal a replay to that entry.
#include "gametestsupport.h"

#include "fen.h"
#include "movegen.h"
#include "squares.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace cb::test {
namespace {

using Rebuild = GameDocument::Rebuild;

// Everything a window or storage can read from a document.
struct Snapshot {
    std::string moveText;
    std::vector<TextSpan> spans;
    TextSpan highlight;
    Board board;
    int side = 0;
    PositionCodes codes;
    int current = 0;
    std::vector<int> path;
    int selected = 0;
    bool modified = false;
    std::string listing;
    std::vector<Codes> codesAfter;

    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const GameDocument& doc)
{
    Snapshot s;
    s.moveText = doc.moveText();
    for (int e = 0; e <= doc.moveCount() + 1; ++e) s.spans.push_back(doc.textSpan(e));
    s.highlight = doc.highlight();
    s.board = doc.board();
    s.side = doc.sideToMove();
    s.codes = doc.codes();
    s.current = doc.currentEntry();
    s.path = doc.path();
    s.selected = doc.selectedSquare();
    s.modified = doc.isModified();
    s.listing = listing(doc);
    s.codesAfter = doc.codesAfterEntries();
    return s;
}

// One step of a script, on top of the moves and "@N", "(", ")" of play():
//   P Promote, D delete remainder, A annotate the current move, < previous, > next, H first,
//   E last, S/L/X notation Standard/Algebraic/none, I new information, R rotate, oN a click in
//   the move text at offset N, s11 a single click on square 11.
void step(GameDocument& doc, const std::string& token)
{
    if (token == "P")
        doc.Promote();
    else if (token == "D")
        doc.deleteRemainder();
    else if (token == "A")
        doc.Annotate("!?", "worth a look");
    else if (token == "<")
        doc.previous();
    else if (token == ">")
        doc.next();
    else if (token == "H")
        doc.first();
    else if (token == "E")
        doc.last();
    else if (token == "S")
        doc.setNotation(NotationMode::Standard);
    else if (token == "L")
        doc.setNotation(NotationMode::Algebraic);
    else if (token == "X")
        doc.hideNotation();
    else if (token == "R")
        doc.rotate();
    else if (token == "I") {
        GameInformation info;
        info.event = "County Open";
        info.date = 1997 * 65536 + 2 * 256 + 31;
        doc.applyInformation(info);
    } else if (token[0] == 'o')
        doc.positionAtOffset(std::stoi(token.substr(1)));
    else if (token[0] == 's')
        doc.clickBoardSquare(indexFromStandard(std::stoi(token.substr(1))));
    else
        ASSERT_TRUE(play(doc, token)) << token;
}

std::vector<std::string> tokens(const char* script)
{
    std::istringstream in(script);
    std::vector<std::string> out;
    std::string t;
    while (in >> t) out.push_back(t);
    return out;
}

struct ScriptCase {
    const char* name;
    const char* start; // FEN, or nullptr for the standard start
    const char* script;
};

class LazyEager : public testing::TestWithParam<ScriptCase> {
protected:
    // A document driven by the imports' rules (no questions) from the case's start position.
    static void prepare(GameFixture& f)
    {
        f.flags.interactive = false;
        if (const char* start = GetParam().start) {
            Position p;
            ASSERT_FALSE(parseFen(start, p));
            ASSERT_FALSE(f.doc.setStartPosition(p));
        }
    }
    static void runScript(GameFixture& f)
    {
        for (const std::string& t : tokens(GetParam().script)) step(f.doc, t);
    }
};

TEST_P(LazyEager, SameGameAfterEveryStep)
{
    GameFixture lazy(Rebuild::OnDemand);
    GameFixture eager(Rebuild::AfterEveryChange);
    prepare(lazy);
    prepare(eager);
    for (const std::string& t : tokens(GetParam().script)) {
        step(lazy.doc, t);
        step(eager.doc, t);
        ASSERT_EQ(snapshot(lazy.doc), snapshot(eager.doc)) << "after " << t << "\n"
                                                           << lazy.doc.moveText() << "\n"
                                                           << eager.doc.moveText();
    }
}

// Nothing is read until the end: the document has kept only what it needs, and the result is
// still what the reference shows.
TEST_P(LazyEager, SameGameWhenReadOnlyAtTheEnd)
{
    GameFixture lazy(Rebuild::OnDemand);
    GameFixture eager(Rebuild::AfterEveryChange);
    for (GameFixture* f : {&lazy, &eager}) {
        prepare(*f);
        runScript(*f);
    }
    EXPECT_EQ(snapshot(lazy.doc), snapshot(eager.doc));
}

// The codes kept per entry are what a replay from the start to each entry gives.
TEST_P(LazyEager, CodesAfterEveryEntryEqualAReplay)
{
    GameFixture lazy(Rebuild::OnDemand);
    prepare(lazy);
    runScript(lazy);
    std::string record;
    ASSERT_FALSE(lazy.doc.recordText(record));

    GameFixture reference(Rebuild::AfterEveryChange);
    ASSERT_FALSE(reference.doc.readRecordText(record));
    const std::vector<Codes> codes = lazy.doc.codesAfterEntries();
    ASSERT_EQ(codes.size(), static_cast<std::size_t>(lazy.doc.moveCount()) + 1);
    for (int e = 0; e <= lazy.doc.moveCount(); ++e) {
        ASSERT_TRUE(reference.doc.positionAtEntry(e));
        EXPECT_EQ(codes[static_cast<std::size_t>(e)], reference.doc.codes().position) << "entry " << e;
    }
    EXPECT_EQ(reference.doc.codesAfterEntries(), codes); // the walk of a record read back
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, LazyEager,
    testing::Values(
        ScriptCase{"entryAndNavigation", nullptr, "11-15 23-19 8-11 22-17 < < > > H > E 9-13 s17 s14"},
        ScriptCase{
            "alternativesAndNesting", nullptr,
            "11-15 23-19 8-11 22-17 @1 22-18 15x22 25x18 @4 26x17 9-13 @6 10-14 @1 24-20 @1 21-17 E < < >"},
        ScriptCase{
            "importStyleVariations", nullptr,
            "11-15 ( 9-14 ( 10-14 24-19 ) 22-17 ) 23-19 ( 22-18 15x22 25x18 ( 26x17 ) 8-11 ) 8-11 A 22-17 A"},
        ScriptCase{
            "promoteAndDelete", nullptr,
            "11-15 23-19 8-11 22-17 @1 22-18 15x22 25x18 @4 26x17 9-13 @6 10-14 @1 24-20 @4 P @3 P @8 P @2 P "
            "@6 D @1 21-17 @3 D H D 9-14"},
        ScriptCase{"notationInformationAndTextClicks", nullptr,
                   "11-15 23-19 @1 22-18 15x22 A L o0 o9 o14 X o200 I S o17 R @4 25x18 R E o3"},
        ScriptCase{"setUpStart", "W:W18,K30:B5,14", "18x9 5x14 30-26 14-18 @3 14-17 @2 30-25 @4 P E < A"}),
    [](const auto& info) { return std::string(info.param.name); });

// Long random runs of every edit a window or an import makes, undo and redo among them, on
// both documents at once: they must agree after every step, the list must keep its level rules,
// every kept position must be what a replay gives, and the record text must read back to itself.
TEST(LazyEagerRandom, EveryEditKeepsBothDocumentsTheSame)
{
    std::mt19937 random(7);
    const char* const starts[] = {nullptr, "W:W21-28,K12,4:B5-9,29,K30", "B:WK5,K6,K7:BK26,27,28,29"};
    for (int game = 0; game < 120; ++game) {
        GameFixture lazy;
        GameFixture reference(Rebuild::AfterEveryChange);
        if (const char* fen = starts[game % 3]) {
            Position start;
            ASSERT_FALSE(parseFen(fen, start));
            ASSERT_FALSE(lazy.doc.setStartPosition(start));
            ASSERT_FALSE(reference.doc.setStartPosition(start));
        }
        for (GameDocument* doc : {&lazy.doc, &reference.doc}) doc->setUndoLevels(3);
        for (int i = 0; i < 400; ++i) {
            MoveList legal;
            generateMoves(lazy.doc.position(), legal);
            const int action = static_cast<int>(random() % 24);
            const int value = static_cast<int>(random() % 1000);
            for (GameDocument* doc : {&lazy.doc, &reference.doc}) {
                switch (action) {
                case 0:
                    doc->positionAtEntry(value % (doc->moveCount() + 1));
                    break;
                case 1:
                    doc->Promote();
                    break;
                case 2:
                    doc->deleteRemainder();
                    break;
                case 3:
                    doc->undo();
                    break;
                case 4:
                    doc->redo();
                    break;
                case 5:
                    doc->Annotate("!", "c" + std::to_string(i));
                    break;
                case 6:
                    doc->OpenVariation();
                    break;
                case 7:
                    doc->CloseVariation();
                    break;
                case 8:
                    doc->dropVariation();
                    break;
                case 9:
                    doc->next();
                    break;
                case 10:
                    doc->previous();
                    break;
                case 11:
                    doc->positionAtOffset(value % (static_cast<int>(doc->moveText().size()) + 5));
                    break;
                default:
                    if (legal.size == 0)
                        doc->previous();
                    else
                        enterLegal(*doc, value % legal.size);
                }
            }
            ASSERT_EQ(snapshot(lazy.doc), snapshot(reference.doc)) << "game " << game << ", step " << i;
            const GameTree& moves = lazy.doc.moves();
            if (moves.moveCount() > 0) {
                ASSERT_EQ(moves.level(1), 1);
            }
            for (int e = 2; e <= moves.moveCount(); ++e) ASSERT_LE(moves.level(e), moves.level(e - 1) + 1);
        }
        for (int e = 0; e <= lazy.doc.moveCount(); ++e)
            ASSERT_EQ(lazy.doc.positionsAfter()[static_cast<std::size_t>(e)], replayTo(lazy.doc, e));
        std::string record;
        if (lazy.doc.recordText(record)) continue; // beyond what a record holds
        GameFixture read;
        ASSERT_FALSE(read.doc.readRecordText(record));
        std::string again;
        ASSERT_FALSE(read.doc.recordText(again));
        EXPECT_EQ(again, record);
        EXPECT_EQ(read.doc.startPosition(), lazy.doc.startPosition());
    }
}

} // namespace
} // namespace cb::test
