// The kind of a file handed to the program from outside, by its first bytes and its name.
#include "gamefilekind.h"

#include <gtest/gtest.h>

#include <string>

namespace cb {
namespace {

using namespace std::string_literals;

// Pairs a file name and the first bytes of a file with the kind that gameFileKind must find for
// them. Each row of the table becomes a test of its own, named after its first field. No file is
// opened, as both inputs are passed as strings.
struct KindCase {
    const char* name;
    std::string fileName;
    std::string head;
    GameFileKind kind;
};

class GameFileKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(GameFileKindTest, TellsTheKind)
{
    const KindCase& c = GetParam();
    EXPECT_EQ(gameFileKind(c.fileName, c.head), c.kind);
}

// Several rows set name and content against each other: a library header wins over ".pdn", while
// ".PDN" decides for a bare "11-15" that would be a text game in a ".txt". Heads with a NUL need
// the s suffix, or they would end at it.
const KindCase Cases[] = {
    {"PdnByTagPair", "club.txt", "[Event \"Club Night\"]\r\n[Result \"1-0\"]\r\n1. 11-15 1-0\r\n",
     GameFileKind::Pdn},
    {"PdnTagAfterBlankLinesAndByteOrderMark", "a.txt", "\xEF\xBB\xBF\r\n\r\n  [Black \"Smith\"]\n",
     GameFileKind::Pdn},
    {"PdnByMoveNumberAlone", "games", "1. 11-15 23-19 2. 8-11 *\n", GameFileKind::Pdn},
    {"PdnByExtensionWhateverItHolds", "Games.PDN", "11-15", GameFileKind::Pdn},
    {"PgnExtension", "old.pgn", "", GameFileKind::Pdn},
    {"TextGameOfSquareNumbers", "game.txt", "11-15 23-19\n8-11 22-17\n", GameFileKind::Text},
    {"TextGameWithAHeading", "game.txt", "Game one\n11-15, 23-19\n", GameFileKind::Text},
    {"EmptyTextFile", "empty.txt", "", GameFileKind::Text},
    {"VoltarisByHeader", "anything.bin", "VOLTARIS '95 - Game File\r\nSmith\r\n", GameFileKind::Voltaris},
    {"VoltarisHeaderlessByExtension", "old.GAM", "\x16\x1b\xff\x00"s, GameFileKind::Voltaris},
    {"LibraryByHeader", "other.db", "SQLite format 3\0\x10\x00"s, GameFileKind::Library},
    {"LibraryWhateverItsName", "games.pdn", "SQLite format 3\0"s, GameFileKind::Library},
    {"BinaryOfAnotherKind", "photo.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, GameFileKind::Unknown},
};

// The name goes to GoogleTest unchanged, so a new row needs a unique one made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Files, GameFileKindTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cb
