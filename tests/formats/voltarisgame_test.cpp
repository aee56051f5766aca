// Voltaris game files on bytes built here: the exact layout written, the settings block taken
// from the default file, the 8-bit texts, the headerless layout with its lists of 511 bytes,
// and a headed file cut at every one of its bytes.
#include "voltarisgame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cb {
namespace {

using namespace std::string_literals;

// A default file whose every byte tells its offset, so that the block copied shows where it
// came from.
std::string numberedDefault(std::size_t size = voltaris::DefaultFileSize)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(i % 250);
    return bytes;
}

const VoltarisInformation Information{"Smith,John", "Jones", "1-0", "12 March 1995", "Open - 3"};
// Two moves as library squares.
const std::vector<VoltarisMove> TwoMoves{{35, 46}, {64, 53}};

TEST(VoltarisWrite, TwoMovesGiveTheTextLinesTheThreeListsAndTheSettingsBlock)
{
    const std::string defaults = numberedDefault();
    const std::optional<std::string> bytes = writeVoltarisGame(Information, TwoMoves, defaults);
    ASSERT_TRUE(bytes);
    const std::string expected = "VOLTARIS '95 - Game File\r\nSmith,John\r\nJones\r\n1-0\r\n12 March 1995\r\n"
                                 "Open - 3\r\n\x1A"s +
                                 "\x23\x40\xFF"s + "\x2E\x35\xFF"s + "\x80\x80\xFF"s + defaults.substr(40);
    EXPECT_EQ(*bytes, expected);
    EXPECT_EQ(defaults.substr(40).size(), 165u);
}

TEST(VoltarisWrite, TheDefaultFileMustHoldItsSettingsBlock)
{
    EXPECT_FALSE(writeVoltarisGame(Information, TwoMoves, numberedDefault(204)));
    EXPECT_FALSE(writeVoltarisGame(Information, TwoMoves, ""));
    // A longer default file gives only its bytes 41 to 205.
    const std::string longer = numberedDefault(300);
    const std::optional<std::string> bytes = writeVoltarisGame(Information, {}, longer);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(bytes->size() - 168), "\xFF\xFF\xFF"s + longer.substr(40, 165));
}

TEST(VoltarisWrite, TextsAreEightBitLinesAndReadBackAsTheyWere)
{
    // Windows-1252 has the u and o umlauts at 0xFC and 0xF6 and the euro sign at 0x80, but no
    // omega.
    const VoltarisInformation info{"M\xC3\xBCller,J\xC3\xB6rg", "Line\r\nbreak", "\xE2\x82\xAC \xCE\xA9", "", " - "};
    const std::optional<std::string> bytes = writeVoltarisGame(info, {}, numberedDefault());
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("\r\nM\xFCller,J\xF6rg\r\nLine  break\r\n\x80 ?\r\n\r\n - \r\n\x1A"), std::string::npos);

    const VoltarisGame game = readVoltarisGame(*bytes);
    ASSERT_TRUE(game.information);
    EXPECT_EQ(game.information->black, "M\xC3\xBCller,J\xC3\xB6rg");
    EXPECT_EQ(game.information->white, "Line  break");
    EXPECT_EQ(game.information->result, "\xE2\x82\xAC ?");
    EXPECT_EQ(game.information->eventAndRound, " - ");
    EXPECT_TRUE(game.complete());
    EXPECT_TRUE(game.moves.empty());
}

TEST(VoltarisRead, AWrittenFileReadsBackWhole)
{
    const VoltarisGame game = readVoltarisGame(*writeVoltarisGame(Information, TwoMoves, numberedDefault()));
    EXPECT_TRUE(game.headed);
    EXPECT_TRUE(game.complete());
    EXPECT_EQ(game.missingPart(), "");
    ASSERT_TRUE(game.information);
    EXPECT_EQ(*game.information, Information);
    EXPECT_EQ(game.moves, TwoMoves);
}

// A headerless file of 3 x 511 bytes: the from square of move n at byte n, its to square at
// byte n + 511 and its flag at byte n + 1022 (counting from 1).
std::string headerless(const std::vector<VoltarisMove>& moves, std::size_t size = 3 * 511)
{
    std::string bytes(size, '\x07');
    const auto put = [&](std::size_t at, int value) {
        if (at < bytes.size()) bytes[at] = static_cast<char>(value);
    };
    for (std::size_t n = 0; n < moves.size(); ++n) {
        put(n, moves[n].from);
        put(n + 511, moves[n].to);
        put(n + 1022, voltaris::MoveFlag);
    }
    put(moves.size(), voltaris::ListEnd);
    put(moves.size() + 511, voltaris::ListEnd);
    put(moves.size() + 1022, voltaris::ListEnd);
    return bytes;
}

TEST(VoltarisRead, AHeaderlessFileHoldsThreeListsOf511Bytes)
{
    const std::vector<VoltarisMove> moves{{35, 46}, {64, 53}, {33, 44}};
    const VoltarisGame game = readVoltarisGame(headerless(moves));
    EXPECT_FALSE(game.headed);
    EXPECT_FALSE(game.information);
    EXPECT_TRUE(game.complete());
    EXPECT_EQ(game.moves, moves);

    // The flag list alone says where the moves end: the from and to bytes are taken as they are.
    std::string noEnds = headerless(moves);
    noEnds[3] = noEnds[3 + 511] = '\x2A';
    const VoltarisGame flagged = readVoltarisGame(noEnds);
    EXPECT_EQ(flagged.moves, moves);

    // "VOLTARI" is not the signature.
    EXPECT_FALSE(readVoltarisGame("VOLTARI" + headerless(moves).substr(7)).headed);
}

TEST(VoltarisRead, AShortHeaderlessFileStopsWhereItsDataEnd)
{
    struct Case {
        std::size_t size;
        VoltarisEnd end;
        std::size_t moves;
    };
    // Two moves, flags at offsets 1022 and 1023, the flag list's 255 at 1024.
    for (const Case c : {Case{0, VoltarisEnd::ToList, 0}, Case{511, VoltarisEnd::ToList, 0},
                         Case{1021, VoltarisEnd::ToList, 0}, Case{1022, VoltarisEnd::FlagList, 0},
                         Case{1023, VoltarisEnd::FlagList, 1}, Case{1024, VoltarisEnd::FlagList, 2},
                         Case{1025, VoltarisEnd::Complete, 2}}) {
        SCOPED_TRACE(c.size);
        const VoltarisGame game = readVoltarisGame(headerless(TwoMoves, c.size));
        EXPECT_EQ(game.end, c.end);
        EXPECT_EQ(game.moves.size(), c.moves);
        EXPECT_FALSE(game.information);
    }
}

// A headed file cut after each of its bytes: every cut ends the reading with the part it falls
// in, keeps the information only once the six lines are whole and the moves whose flag byte
// was read, and never reads past the cut (the bytes are a copy of exactly that length).
TEST(VoltarisRead, AHeadedFileCutAtEveryByteSaysWhatItLacks)
{
    const std::string whole = *writeVoltarisGame(Information, TwoMoves, numberedDefault());
    std::vector<std::size_t> crs;
    for (std::size_t i = 0; i < whole.size() && crs.size() < 6; ++i)
        if (whole[i] == '\r') crs.push_back(i);
    ASSERT_EQ(crs.size(), 6u);
    const std::size_t eot = crs[5] + 2;  // the byte 26
    const std::size_t lists = eot + 1;   // from list, k = 3
    ASSERT_EQ(whole[eot], '\x1A');

    for (std::size_t cut = 0; cut <= lists + 9; ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        const std::string part = whole.substr(0, cut);
        const VoltarisGame game = readVoltarisGame(part);
        if (cut < 8) {
            EXPECT_FALSE(game.headed);
            EXPECT_FALSE(game.complete());
            EXPECT_TRUE(game.moves.empty());
            continue;
        }
        EXPECT_TRUE(game.headed);
        if (cut <= crs[5]) {
            int line = 1;
            // A line is read once its carriage return is in; its line feed is passed over.
            while (line <= 6 && crs[static_cast<std::size_t>(line - 1)] < cut) ++line;
            EXPECT_EQ(game.end, VoltarisEnd::HeaderLine);
            EXPECT_EQ(game.line, line);
            EXPECT_FALSE(game.information);
            EXPECT_TRUE(game.moves.empty());
            continue;
        }
        ASSERT_TRUE(game.information);
        EXPECT_EQ(*game.information, Information);
        const std::size_t flagsRead = cut > lists + 6 ? cut - (lists + 6) : 0;
        EXPECT_EQ(game.moves.size(), std::min<std::size_t>(flagsRead, 2));
        EXPECT_TRUE(std::equal(game.moves.begin(), game.moves.end(), TwoMoves.begin()));
        VoltarisEnd end = VoltarisEnd::Complete;
        if (cut <= eot)
            end = VoltarisEnd::EndOfText; // the line feed of the event line or the byte 26
        else if (cut < lists + 3)
            end = VoltarisEnd::FromList;
        else if (cut < lists + 6)
            end = VoltarisEnd::ToList;
        else if (cut <= lists + 8)
            end = VoltarisEnd::FlagList;
        EXPECT_EQ(game.end, end);
    }
    // Cuts inside the settings block lose nothing.
    EXPECT_TRUE(readVoltarisGame(whole.substr(0, lists + 9)).complete());
}

TEST(VoltarisRead, AFlagListWithoutItsEndStopsAtTheMostMovesAReadingGives)
{
    // k = 1: each flag stands two bytes after its from byte, so every byte 128 is a move's flag.
    const std::string bytes = "VOLTARIS\r\n\r\n\r\n\r\n\r\n\r\n\x1A\xFF"s + std::string(2 * voltaris::MaxMoves, '\x80');
    const VoltarisGame game = readVoltarisGame(bytes);
    EXPECT_EQ(game.end, VoltarisEnd::TooManyMoves);
    EXPECT_EQ(game.moves.size(), voltaris::MaxMoves);
    EXPECT_EQ(game.missingPart(), "");
    // Fewer bytes than that many moves take: the data end first.
    EXPECT_EQ(readVoltarisGame(bytes.substr(0, voltaris::MaxMoves + 15)).end, VoltarisEnd::FlagList);
}

TEST(VoltarisRead, TheMissingPartIsNamed)
{
    VoltarisGame game;
    game.end = VoltarisEnd::HeaderLine;
    game.line = 3;
    EXPECT_EQ(game.missingPart(), "the carriage return of its White line");
    game.end = VoltarisEnd::EndOfText;
    EXPECT_EQ(game.missingPart(), "its end-of-text byte");
    game.end = VoltarisEnd::ToList;
    EXPECT_EQ(game.missingPart(), "the 255 that ends its to list");
}

} // namespace
} // namespace cb
