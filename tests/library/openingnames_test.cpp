// The program's named openings: its data file as read, each entry reached by its own line of
// play, a game's opening (the deepest named position of its main line, by any order of moves)
// from a document and from a record text, and (with the shared data) the data file checked
// against the lookup file it was made from, the archive and move generation.
#include "fen.h"
#include "gametestsupport.h"
#include "movegen.h"
#include "openingnames.h"
#include "openingnamesource.h"
#include "squares.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>
#include <set>
#include <sstream>

namespace cb::test {
namespace {

const OpeningNames& names()
{
    return OpeningNames::standard();
}

std::string nameOf(const NamedOpening* opening)
{
    return opening ? opening->name.toStdString() : std::string("(none)");
}

std::string nameOfId(int id)
{
    return id == 0 ? std::string("(none)") : nameOf(names().byId(id));
}

TEST(OpeningNames, TheDataFileHoldsSeventyEightNumberedOpenings)
{
    ASSERT_EQ(names().all().size(), 78u);
    std::set<int> ids;
    std::set<std::string> seen;
    for (const NamedOpening& o : names().all()) {
        ids.insert(o.id);
        EXPECT_TRUE(seen.insert(o.name.toStdString()).second) << o.name.toStdString();
        EXPECT_EQ(names().byId(o.id), &o);
        EXPECT_EQ(names().at(o.position), &o);
        EXPECT_EQ(o.position.kings, 0u) << o.name.toStdString();
    }
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 78);
    EXPECT_EQ(nameOfId(1), "Single Corner");
    EXPECT_EQ(names().at(Position::standardStart()), nullptr); // the start names no game
}

TEST(OpeningNames, EveryEntryIsReachedByItsOwnLineOfPlay)
{
    for (const NamedOpening& o : names().all()) {
        Position p = Position::standardStart();
        std::istringstream moves(o.moves);
        std::string move;
        int plies = 0;
        while (moves >> move) {
            const std::size_t separator = move.find_first_of("-x");
            ASSERT_NE(separator, std::string::npos) << o.moves;
            ASSERT_TRUE(playMove(p, std::stoi(move.substr(0, separator)), std::stoi(move.substr(separator + 1))))
                << o.name.toStdString() << ": " << move;
            ++plies;
        }
        EXPECT_EQ(p, o.position) << o.name.toStdString();
        EXPECT_LE(plies, 10) << o.name.toStdString();
    }
}

TEST(OpeningNames, ADataFileThatIsNoneIsRefused)
{
    std::string problem;
    EXPECT_TRUE(OpeningNames::fromText("# nothing\n\n", &problem).has_value());
    EXPECT_FALSE(OpeningNames::fromText("1\tA\tB:W21-32:B1-12\n", &problem));
    EXPECT_EQ(problem, "line 1 has not four fields");
    EXPECT_FALSE(OpeningNames::fromText("0\tA\tB:W21-32:B1-12\t\n", &problem));
    EXPECT_FALSE(OpeningNames::fromText("1\tA\tW:W21,22:B1\t\n1\tB\tW:W21:B1\t\n", &problem));
    EXPECT_EQ(problem, "line 2: the number comes twice");
    EXPECT_FALSE(OpeningNames::fromText("1\tA\tW:W21:B1\t\n2\tB\tW:W21:B1\t\n", &problem));
    EXPECT_EQ(problem, "line 2: the position comes twice");
    EXPECT_FALSE(OpeningNames::fromText("1\tA\tW:W33:B1\t\n", &problem));
    // The same board with the other side to move is another position.
    const auto two = OpeningNames::fromText("1\tA\tW:W21:B1\t\n2\tB\tB:W21:B1\t\r\n", &problem);
    ASSERT_TRUE(two.has_value()) << problem;
    EXPECT_EQ(two->all().size(), 2u);
}

// A game and the opening its main line reaches: the held-out lines reach their names by other
// orders than the data file's, and variations and later moves do not change them.
struct GameCase {
    const char* name;
    const char* script; // as play() reads it: moves, "(" and ")"
    const char* opening;
};

void PrintTo(const GameCase& c, std::ostream* os)
{
    *os << c.name;
}

class GameOpening : public testing::TestWithParam<GameCase> {};

TEST_P(GameOpening, IsTheDeepestNamedPositionOfTheMainLine)
{
    GameFixture f;
    ASSERT_TRUE(play(f.doc, GetParam().script));
    EXPECT_EQ(nameOf(openingOfGame(f.doc)), GetParam().opening);
    std::string record;
    ASSERT_FALSE(f.doc.recordText(record));
    const std::optional<int> fromRecord = openingOfRecord(record);
    ASSERT_TRUE(fromRecord.has_value());
    EXPECT_EQ(nameOfId(*fromRecord), GetParam().opening);
}

INSTANTIATE_TEST_SUITE_P(
    HeldOut, GameOpening,
    testing::Values(
        GameCase{"oldFourteenthByAnotherOrder", "11-15 23-19 8-11 22-17 4-8 17-13 15-18", "Old Fourteenth"},
        GameCase{"singleCorner", "11-15 22-18 15x22 25x18 8-11 29-25", "Single Corner"},
        // Cross (11-15 23-18 8-11), then Crescent Cross one ply deeper.
        GameCase{"deeperNameWins", "11-15 23-18 8-11 26-23 9-14", "Crescent Cross"},
        GameCase{"shallowerWhenTheLineLeavesIt", "11-15 23-18 8-11 27-23 4-8", "Cross"},
        // A variation that reaches Crescent Cross does not count; the main line's Cross does.
        GameCase{"variationsDoNotCount", "11-15 23-18 8-11 27-23 ( 26-23 )", "Cross"},
        GameCase{"kelsoCrossThenGoatgetter", "10-15 23-18 6-10 27-23", "The Goatgetter"},
        GameCase{"kelsoCrossAtTwoPlies", "10-15 23-18 9-14 18x9", "Kelso Cross"},
        GameCase{"noNamedPosition", "12-16 21-17 16-19", "(none)"},
        GameCase{"noMoves", "", "(none)"}),
    [](const testing::TestParamInfo<GameCase>& info) { return std::string(info.param.name); });

TEST(GameOpeningFromASetUpStart, CountsTheStartPositionAndItsSideToMove)
{
    const NamedOpening* cross = nullptr;
    for (const NamedOpening& o : names().all())
        if (o.name == QStringLiteral("Cross")) cross = &o;
    ASSERT_NE(cross, nullptr);
    // A game set up at the Cross (White to move) has that opening with no moves, and keeps
    // it after a move that leads nowhere named.
    GameFixture f;
    ASSERT_FALSE(f.doc.setStartPosition(cross->position));
    EXPECT_EQ(nameOf(openingOfGame(f.doc)), "Cross");
    ASSERT_TRUE(play(f.doc, "24-20"));
    EXPECT_EQ(nameOf(openingOfGame(f.doc)), "Cross");
    std::string record;
    ASSERT_FALSE(f.doc.recordText(record));
    EXPECT_EQ(nameOfId(openingOfRecord(record).value_or(-1)), "Cross");
    // The same board with Black to move is no named position.
    Position blackToMove = cross->position;
    blackToMove.side = SideBlack;
    GameFixture other;
    ASSERT_FALSE(other.doc.setStartPosition(blackToMove));
    EXPECT_EQ(openingOfGame(other.doc), nullptr);
}

TEST(OpeningOfPath, FollowsTheLineToTheCurrentEntry)
{
    GameFixture f;
    // Trunk: Cross, then on to Crescent Cross; a variation leaves the Cross for Waterloo.
    ASSERT_TRUE(play(f.doc, "11-15 23-18 8-11 26-23 ( 18-14 ) 9-14"));
    f.doc.positionAtEntry(2);
    EXPECT_EQ(openingOfPath(f.doc), nullptr);
    f.doc.positionAtEntry(3);
    EXPECT_EQ(nameOf(openingOfPath(f.doc)), "Cross");
    f.doc.positionAtEntry(4);
    EXPECT_EQ(nameOf(openingOfPath(f.doc)), "Crescent Cross");
    f.doc.positionAtEntry(5); // the variation's 18-14
    EXPECT_EQ(nameOf(openingOfPath(f.doc)), "Waterloo");
    f.doc.positionAtEntry(6); // 9-14 after the Crescent Cross
    EXPECT_EQ(nameOf(openingOfPath(f.doc)), "Crescent Cross");
}

TEST(OpeningOfRecord, GivesNothingForAMalformedRecordOrAnIllegalMainLine)
{
    EXPECT_FALSE(openingOfRecord(std::string("\x05", 1) + std::string("\x01", 1)));
    // 11-15 (word 1482) then 11-15 again, which is no legal move then.
    const std::string twice{"\xca\x05\xca\x05\x02", 5};
    EXPECT_FALSE(openingOfRecord(twice));
    // The standard start without moves is the count byte alone.
    EXPECT_EQ(openingOfRecord(std::string(1, '\0')), 0);
}

// The data file is what its maker writes from the lookup file and the archive: the board
// string read in its square order and colours, every entry reached, GAYP left out.
TEST(OpeningNamesSource, TheDataFileIsWhatTheLookupFileAndTheArchiveGive)
{
    const std::filesystem::path pdn = std::filesystem::path(CB_SHARED_DATA_DIR) / "pdn";
    const std::string lookup = (pdn / "acf_opening_names_lookup.txt").string();
    if (!std::filesystem::exists(lookup)) GTEST_SKIP() << "the shared data folder is absent: " << lookup;
    const auto source = readLookupFile(lookup);
    ASSERT_TRUE(source.has_value());
    ASSERT_EQ(source->size(), 79u);
    const auto checked = checkOpenings(*source, (pdn / "oca_2.0.pdn").string());
    int withinSeven = 0, leftOut = 0;
    for (const CheckedOpening& c : checked) {
        if (!c.leftOut.empty()) {
            ++leftOut;
            EXPECT_EQ(c.source.name, "GAYP");
            continue;
        }
        if (c.generatedPlies) ++withinSeven;
        EXPECT_TRUE(c.generatedPlies || c.archiveGames > 0) << c.source.name;
    }
    EXPECT_EQ(leftOut, 1);
    EXPECT_EQ(withinSeven, 75);
    QFile file(QStringLiteral(CB_SOURCE_DIR "/src/library/data/openingnames.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), dataFileText(checked));
}

TEST(OpeningNamesSource, TheBoardStringRunsEachRowTheOtherWay)
{
    EXPECT_EQ(boardStringSquare(0), 4);
    EXPECT_EQ(boardStringSquare(3), 1);
    EXPECT_EQ(boardStringSquare(4), 8);
    EXPECT_EQ(boardStringSquare(31), 29);
    // The start: Red (Black) on 1-12 and to move, White on 21-32.
    const auto start = decodeBoardString("rPPPPPPPPPPPP44pppppppppppp");
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(*start, Position::standardStart());
    const auto kings = decodeBoardString("wK3k999");
    ASSERT_TRUE(kings.has_value());
    EXPECT_EQ(toFen(*kings), "W:WK8:BK4");
    EXPECT_FALSE(decodeBoardString("rPPP"));
    EXPECT_FALSE(decodeBoardString("xPPPPPPPPPPPP44pppppppppppp"));
    EXPECT_FALSE(decodeBoardString("rPPPPPPPPPPPP44ppppppppppppp"));
}

} // namespace
} // namespace cb::test
