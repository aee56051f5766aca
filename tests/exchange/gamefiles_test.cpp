// The Voltaris game files and the text import over game documents and a real library: the
// round trip of a game's information and moves, the main line of a game with variations, the
// clicks of a headerless file, cut files keeping what was read, the text import's stops, and
// the writing of the file with its default file.
#include "gamefiles.h"

#include "datenumber.h"
#include "fen.h"
#include "gamestorage.h"
#include "gametestsupport.h"
#include "importinformation.h"
#include "librarytest.h"
#include "rowname.h"
#include "squares.h"
#include "storagetestsupport.h"
#include "voltarisgame.h"

#include <QFile>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

using namespace std::string_literals;

// Our own shipped default file: a game file of no moves, then 165 zero bytes.
std::string shippedDefault()
{
    return "VOLTARIS '95 - Game File\r\n\r\n\r\n\r\n\r\n\r\n\x1A\xFF\xFF\xFF"s + std::string(165, '\0');
}

// Square bytes in the file use this numbering, not the standard one, so expected bytes are built
// through it.
int library(int standard)
{
    return libraryFromStandard(standard);
}

// The documents of a test come from one Documents object and share its prompter and flags, so a
// check on the prompter covers them all. Tests keep references to earlier documents while making
// more, so make() has to leave those in place.
class GameFiles : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // A missing row becomes -1, which the assertion rejects; a fatal failure in SetUp keeps
        // the test body from running.
        m_notSpecified = GameStorage(db()).notSpecifiedPlayer().value_or(-1);
        ASSERT_GT(m_notSpecified, 0);
    }

    GameDocument& newDocument()
    {
        GameDocument& doc = m_docs.make();
        doc.setNotSpecifiedPlayer(m_notSpecified);
        return doc;
    }

    std::string bytesOf(const GameDocument& doc)
    {
        // The 165 zeros of the default file become the tail of the result. The message after the
        // expectation is evaluated only on failure, which is when error holds a value.
        std::string bytes;
        const std::optional<QString> error = voltarisGameBytes(db(), doc, shippedDefault(), bytes);
        EXPECT_FALSE(error) << error->toStdString();
        return bytes;
    }

    // The file read into a new document; the message it stopped with goes to `stop`.
    GameDocument& readBack(const std::string& bytes, std::string* stop = nullptr)
    {
        // The bytes come from memory; the path only has to appear in messages. A caller that
        // passes no stop pointer expects a complete read, so any message fails its test.
        GameDocument& doc = newDocument();
        const std::string message = importVoltarisGame(db(), doc, m_docs.flags, bytes, "/games/g1.gam");
        if (stop)
            *stop = message;
        else
            EXPECT_EQ(message, "");
        return doc;
    }

    // Entries count from 1. The squares are in the document's own numbering, so the pairs are for
    // comparing two documents, not for comparing with file bytes.
    std::vector<std::pair<int, int>> movesOf(const GameDocument& doc)
    {
        std::vector<std::pair<int, int>> moves;
        for (int e = 1; e <= doc.moveCount(); ++e) moves.emplace_back(doc.moves().entry(e).from, doc.moves().entry(e).to);
        return moves;
    }

    Documents m_docs;
    int m_notSpecified = 0;
};

// A part of the date that is 0 is unknown and left out of the text: day 0 of March 1995 gives
// "March 1995", and a date of 0 gives an empty line.
struct DateCase {
    const char* name;
    std::int32_t date;
    const char* written;
};

class VoltarisRoundTrip : public GameFiles, public testing::WithParamInterface<DateCase> {};

TEST_P(VoltarisRoundTrip, GivesBackTheMovesPlayersResultDateEventAndRound)
{
    GameDocument& game = newDocument();
    ASSERT_TRUE(play(game, "11-15 23-19"));
    GameInformation info = game.information();
    // The name goes in with a space after the comma, but the file is expected to hold "Smith,John"
    // without it.
    info.black = findOrAddPlayer(db(), "Smith, John").value_or(0);
    info.blackName = "Smith,John";
    info.white = findOrAddPlayer(db(), "Jones").value_or(0);
    info.whiteName = "Jones";
    info.result = "1-0";
    info.date = GetParam().date;
    info.event = "Open";
    info.round = "3";
    game.applyInformation(info);
    // Counted after both players were added, so an equal count after the import shows that it
    // found their rows and added none.
    const int players = count(db(), "Players");

    const std::string bytes = bytesOf(game);
    const std::string text = "VOLTARIS '95 - Game File\r\nSmith,John\r\nJones\r\n1-0\r\n"s + GetParam().written +
                             "\r\nOpen - 3\r\n\x1A";
    ASSERT_EQ(bytes.substr(0, text.size()), text);
    // One list after another, each closed by 0xFF: the from squares 11 and 23, the to squares 15
    // and 19, then a flag 0x80 for each move. Two moves therefore take nine bytes.
    const std::string lists{static_cast<char>(library(11)), static_cast<char>(library(23)), '\xFF',
                            static_cast<char>(library(15)), static_cast<char>(library(19)), '\xFF',
                            '\x80', '\x80', '\xFF'};
    EXPECT_EQ(bytes.substr(text.size()), lists + std::string(165, '\0'));

    GameDocument& back = readBack(bytes);
    EXPECT_EQ(movesOf(back), movesOf(game));
    const GameInformation& read = back.information();
    EXPECT_EQ(read.black, info.black);
    EXPECT_EQ(read.white, info.white);
    EXPECT_EQ(read.result, "1-0");
    EXPECT_EQ(read.date, GetParam().date);
    EXPECT_EQ(read.event, "Open");
    EXPECT_EQ(read.round, "3");
    EXPECT_EQ(count(db(), "Players"), players);
    // The import leaves the document modified, with game number -1.
    EXPECT_TRUE(back.isModified());
    EXPECT_EQ(back.gameNumber(), -1);
}

INSTANTIATE_TEST_SUITE_P(Dates, VoltarisRoundTrip,
                         testing::Values(DateCase{"dayMonthYear", dateNumber(1995, 3, 12), "12 March 1995"},
                                         DateCase{"monthYear", dateNumber(1995, 3, 0), "March 1995"},
                                         DateCase{"yearAlone", dateNumber(1995, 0, 0), "1995"},
                                         DateCase{"noDate", 0, ""}),
                         RowName{});

TEST_F(GameFiles, TheNotSpecifiedPlayerIsWrittenByNameAndStaysNotSpecified)
{
    GameDocument& game = newDocument();
    ASSERT_TRUE(play(game, "11-15"));
    const std::string bytes = bytesOf(game);
    // With event and round both empty the separator " - " is still written, and reading it must
    // give two empty strings back. The player name must lead back to the existing row instead of
    // adding a player called "Not Specified".
    const std::string text = "VOLTARIS '95 - Game File\r\nNot Specified\r\nNot Specified\r\n\r\n\r\n - \r\n\x1A"s;
    EXPECT_EQ(bytes.substr(0, text.size()), text);
    const int players = count(db(), "Players");

    GameDocument& back = readBack(bytes);
    EXPECT_EQ(back.information().black, m_notSpecified);
    EXPECT_EQ(back.information().white, m_notSpecified);
    EXPECT_EQ(back.information().event, "");
    EXPECT_EQ(back.information().round, "");
    EXPECT_EQ(back.information().date, 0);
    EXPECT_EQ(count(db(), "Players"), players);
    EXPECT_EQ(back.moveCount(), 1);
}

TEST_F(GameFiles, AGameWithVariationsWritesItsMainLine)
{
    GameDocument& game = newDocument();
    ASSERT_TRUE(play(game, "11-15 23-19 ( 22-18 15x22 25x18 ( 26x17 ) ) 8-11 ( 9-14 ) 22-17"));
    // Four moves of the main line, three in the first variation, one nested in it and one in the
    // last variation make nine entries; the main line is level 1, so the nested one is level 3.
    ASSERT_EQ(game.moveCount(), 9);
    ASSERT_EQ(game.moves().deepestLevel(), 3);

    GameDocument& back = readBack(bytesOf(game));
    GameDocument& trunk = newDocument();
    ASSERT_TRUE(play(trunk, "11-15 23-19 8-11 22-17"));
    EXPECT_EQ(movesOf(back), movesOf(trunk));
    // The variations are left out without a message.
    EXPECT_TRUE(m_docs.prompter.shown.empty()) << m_docs.prompter.last().text;
}

// A headerless file: the to square of move n at byte n + 511, its flag at byte n + 1022. The
// reading clicks as a person would: a refused move is reported and the next pair follows.
TEST_F(GameFiles, AHeaderlessFileIsClickedMoveByMove)
{
    // Three blocks of 511 bytes hold from squares, to squares and flags. Move 2 (23-19), counted
    // from 0, has its squares at bytes 2 and 513 and its flag at 1024.
    std::string bytes(3 * 511, '\0');
    const std::vector<std::pair<int, int>> moves{{11, 15}, {22, 13}, {23, 19}, {8, 11}, {99, 0}, {22, 17}};
    for (std::size_t n = 0; n < moves.size(); ++n) {
        // Only 1 to 32 are converted; 99 and 0 go in raw, so that they reach the reader as bytes
        // that name no square.
        const auto square = [](int s) { return static_cast<char>(s >= 1 && s <= 32 ? library(s) : s); };
        bytes[n] = square(moves[n].first);
        bytes[n + 511] = square(moves[n].second);
        bytes[n + 1022] = '\x80';
    }
    // The flag after the last move ends the list: with six moves that is byte 1028.
    bytes[moves.size() + 1022] = '\xFF';

    GameDocument& back = readBack(bytes);
    GameDocument& expected = newDocument();
    ASSERT_TRUE(play(expected, "11-15 23-19 8-11 22-17"));
    EXPECT_EQ(movesOf(back), movesOf(expected));
    // 22-13 is refused aloud; the bytes 99 and 0 name no square and click nothing.
    EXPECT_EQ(m_docs.prompter.texts(), std::vector<std::string>{"Illegal move!"});
    // Without a header there is nothing to fill in, so the information stays that of a new
    // document.
    EXPECT_EQ(back.information(), newDocument().information());
}

TEST_F(GameFiles, ACutFileKeepsWhatWasReadAndNamesTheFile)
{
    GameDocument& game = newDocument();
    ASSERT_TRUE(play(game, "11-15 23-19 8-11"));
    GameInformation info = game.information();
    info.event = "Open";
    info.result = "1-0";
    game.applyInformation(info);
    const std::string whole = bytesOf(game);
    // The first byte after the header, where the from list starts.
    const std::size_t lists = whole.find('\x1A') + 1;

    // Cut after the second flag: two moves were read.
    std::string stop;
    // Three moves make each list four bytes with its 0xFF, so 2 * 4 passes the from and to lists
    // and 2 more keeps two flags. The third move has both squares but no flag, and so does not
    // count.
    GameDocument& cut = readBack(whole.substr(0, lists + 2 * 4 + 2), &stop);
    EXPECT_EQ(stop, "The Voltaris game file \"/games/g1.gam\" ends before the 255 that ends its flag list. "
                    "The game holds what was read before that point.");
    EXPECT_EQ(cut.moveCount(), 2);
    EXPECT_EQ(cut.information().event, "Open");
    EXPECT_EQ(cut.information().result, "1-0");

    // Cut inside a header line: nothing was read.
    GameDocument& header = readBack(whole.substr(0, 40), &stop);
    // The 40 bytes are the title line (26), "Not Specified" (13) and its carriage return, so the
    // Black line is whole and White's is the first without an end.
    EXPECT_EQ(stop, "The Voltaris game file \"/games/g1.gam\" ends before the carriage return of its White "
                    "line. The game holds what was read before that point.");
    EXPECT_EQ(header.moveCount(), 0);
    // A cut in the header applies nothing, not even the Black name already read.
    EXPECT_FALSE(header.isModified());
}

struct TextImportCase {
    const char* name;
    const char* text;
    int plies;
    const char* message;
    int selected; // the standard number of the square left selected, 0 for none
};

class TextImport : public GameFiles, public testing::WithParamInterface<TextImportCase> {};

TEST_P(TextImport, EntersTheMovesUntilItsStop)
{
    const TextImportCase& c = GetParam();
    GameDocument& doc = newDocument();
    // Set to true beforehand so that the check after the import can tell a restored flag from one
    // left switched off.
    m_docs.flags.interactive = true;
    EXPECT_EQ(enterTextGame(doc, m_docs.flags, c.text), c.message);
    EXPECT_EQ(doc.moveCount(), c.plies);
    EXPECT_EQ(doc.selectedSquare(), c.selected ? indexFromStandard(c.selected) : GameDocument::NoSquare);
    EXPECT_TRUE(m_docs.flags.interactive);
    // The board's own messages stay silent while the import runs.
    EXPECT_TRUE(m_docs.prompter.shown.empty());
}

// Numbers before the start of the game are skipped, as in "Game 1", but after it a number is taken
// as a square. The "2." of a move number thus pairs with the 8 that follows and is refused, and in
// "1-0" the 1 is selected before the 0 proves invalid, which leaves square 1 selected.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextImport,
    testing::Values(
        TextImportCase{"fourPlies", "11-15 23-19 8-11 22-17", 4, "", 0},
        TextImportCase{"headingBeforeTheGame", "Game 1\r\n11-15 23-19\r\n", 2, "", 0},
        TextImportCase{"moveNumbersInsideTheText", "1. 11-15 23-19 2. 8-11", 2,
                       "Illegal move encountered! Import truncated!", 0},
        TextImportCase{"resultAfterTheLastMove", "11-15 23-19 1-0", 2,
                       "Invalid square number encountered! Import truncated!", 1},
        TextImportCase{"aLone11", "11", 0, "Partial move encountered! Import truncated!", 11},
        TextImportCase{"noStart", "1. 21-17 5-8", 0, "Couldn't find start of game!", 0},
        TextImportCase{"illegalFirstMove", "11-17 23-19", 0, "Illegal move encountered! Import truncated!", 0},
        TextImportCase{"captureWrittenWithX", "11-15 22-18 15x22 25x18", 4, "", 0}),
    RowName{});

class VoltarisFileWriting : public GameFiles {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        // The file is closed when it goes out of scope, so the bytes are written out before the
        // caller uses the returned path.
        QFile file(m_library.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return file.fileName();
    }

    QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so absence has to be tested with
        // QFile::exists instead.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(VoltarisFileWriting, CutsALongerFileToTheNewLength)
{
    GameDocument& game = newDocument();
    ASSERT_TRUE(play(game, "11-15 23-19"));
    const QByteArray defaults = QByteArray::fromStdString(shippedDefault());
    const QString defaultPath = writeFile("vlt95def.gam", defaults);
    // Far longer than the 240 bytes this game needs; if the file were overwritten without being
    // cut, the rest of the Z bytes would follow the game.
    const QString path = writeFile("xxx", QByteArray(4000, 'Z'));

    ASSERT_FALSE(writeVoltarisGameFile(db(), game, path, defaultPath));
    EXPECT_EQ(readFile(path).toStdString(), bytesOf(game));
}

TEST_F(VoltarisFileWriting, AMissingOrShortDefaultFileWritesNothing)
{
    GameDocument& game = newDocument();
    ASSERT_TRUE(play(game, "11-15"));
    const QString path = m_library.file("xxx");

    const std::optional<QString> missing = writeVoltarisGameFile(db(), game, path, m_library.file("vlt95def.gam"));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->contains("vlt95def.gam\" is missing")) << missing->toStdString();
    // The default file has to be checked before the target is opened, or a failed write would
    // leave an empty file behind.
    EXPECT_FALSE(QFile::exists(path));

    const QString old = writeFile("xxx", "old contents");
    // One byte short of the full 205. The target exists this time, and its old contents must
    // survive the failure.
    const QString shortDefault = writeFile("short.gam", QByteArray::fromStdString(shippedDefault()).left(204));
    const std::optional<QString> shortError = writeVoltarisGameFile(db(), game, old, shortDefault);
    ASSERT_TRUE(shortError);
    EXPECT_TRUE(shortError->contains("holds 204 bytes")) << shortError->toStdString();
    EXPECT_EQ(readFile(old), "old contents");
}

TEST_F(VoltarisFileWriting, AGameFromASetUpPositionIsRefused)
{
    GameDocument& game = newDocument();
    Position start;
    // The men stand as in the standard position but White is to move, whereas the standard game
    // opens with Black. The helpers return an error when they fail, hence ASSERT_FALSE.
    ASSERT_FALSE(parseFen("W:W21-32:B1-12", start));
    ASSERT_FALSE(game.setStartPosition(start));
    ASSERT_TRUE(play(game, "23-19 11-15"));
    // The default file is valid here, so the start position is the only reason left for the
    // refusal.
    const QString defaultPath = writeFile("vlt95def.gam", QByteArray::fromStdString(shippedDefault()));
    const QString path = writeFile("xxx", "old contents");

    const std::optional<QString> error = writeVoltarisGameFile(db(), game, path, defaultPath);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->toStdString(), "A game from a set-up position cannot be written as a Voltaris game file, "
                                    "which always starts from the standard position.");
    EXPECT_EQ(readFile(path), "old contents");
}

TEST_F(VoltarisFileWriting, TheShippedDefaultFileReadsAsAGameWithoutMoves)
{
    const VoltarisGame game = readVoltarisGame(shippedDefault());
    EXPECT_TRUE(game.complete());
    EXPECT_TRUE(game.moves.empty());
    EXPECT_EQ(shippedDefault().size(), voltaris::DefaultFileSize);
#ifdef CB_SHIPPED_DEFAULT_FILE
    // Compiled only when the build names the shipped file; it then keeps the literal used by these
    // tests and the real file identical byte for byte.
    QFile shipped(QStringLiteral(CB_SHIPPED_DEFAULT_FILE));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(shipped.readAll().toStdString(), shippedDefault());
#endif
}

} // namespace
} // namespace cb::test
