// A game as print and the web page take it: every position and every step of Next the program's
// own, the entry a list shows, the information given, and the files: never over the library,
// replaced whole or not at all.
#include "publishedgame.h"

#include "fen.h"
#include "gametestsupport.h"
#include "publishfiles.h"
#include "publishtestgames.h"
#include "webpage.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

using PublishedGameTest = PublishTest;

// Compares a published game with a separately replayed and stepped document, for each of the three
// stored games.
TEST_F(PublishedGameTest, PositionsAndNextAreTheGameWindowsOwn)
{
    for (const std::int64_t number : {m_random, m_setUp, m_short}) {
        SCOPED_TRACE("game " + std::to_string(number));
        GameDocument& doc = load(number);
        PublishedGame game;
        ASSERT_FALSE(publishedGame(db(), doc, false, game));
        // There is one position per entry plus the start at index 0, so the six moves of the short
        // game give seven positions.
        ASSERT_EQ(game.positions.size(), static_cast<std::size_t>(doc.moveCount()) + 1);
        ASSERT_EQ(game.next.size(), game.positions.size());
        // load leaves the document at the end of its main line, and publishing takes the
        // document's current entry as the one to show.
        EXPECT_EQ(game.current, lastTrunkEntry(doc));
        for (int e = 0; e <= doc.moveCount(); ++e) {
            // Played along the path from the start, apart from the document's own positioning.
            EXPECT_EQ(game.positions[static_cast<std::size_t>(e)], replayTo(doc, e)) << "entry " << e;
            // next() steps from wherever the document stands, so each round has to go back to
            // entry e first. The last entry is included, so what Next does at the end of the game
            // is compared too.
            ASSERT_TRUE(doc.positionAtEntry(e));
            doc.next();
            EXPECT_EQ(game.next[static_cast<std::size_t>(e)], doc.currentEntry()) << "Next from entry " << e;
        }
    }
}

TEST_F(PublishedGameTest, InformationTitleAndMovesAsGiven)
{
    PublishedGame game;
    ASSERT_FALSE(publishedGame(db(), load(m_random), false, game));
    // Black's name comes first in the title, as in the information below.
    EXPECT_EQ(game.title, "Game #" + std::to_string(m_random) + " - Smith,John v Jones,Ann");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Event", Event},          {"Site", "Leeds"},
        {"Date", "12 March 1995"}, {"Round/Game", "3"},
        {"Black", "Smith,John"},   {"White", "Jones,Ann"},
        {"Result", "1-0"},         {"Notes", "Played in the last round."}};
    // Comparing whole vectors also fixes the order of the rows and fails on an extra one.
    EXPECT_EQ(game.information, expected);

    PublishedGame shortGame;
    ASSERT_FALSE(publishedGame(db(), load(m_short), false, shortGame));
    // Without player names the title is the number alone, with no dash after it.
    EXPECT_EQ(shortGame.title, "Game #" + std::to_string(m_short));
    EXPECT_TRUE(shortGame.information.empty());
    ASSERT_EQ(shortGame.game.moves.size(), 6u);
    // moves has no element for the start, so index 3 is entry 4, the move that SetUp annotated.
    // Likewise index 1 is entry 2, 9-14, the first move of the variation and so at level 2.
    EXPECT_EQ(shortGame.game.moves[3].text, "23-19");
    EXPECT_EQ(shortGame.game.moves[3].marker, "!");
    EXPECT_EQ(shortGame.game.moves[3].comment, ShortComment);
    EXPECT_EQ(shortGame.game.moves[1].level, 2);
    // start is filled only for a game that does not begin from the standard position; the set-up
    // game below has one.
    EXPECT_FALSE(shortGame.game.start);

    PublishedGame setUp;
    ASSERT_FALSE(publishedGame(db(), load(m_setUp), false, setUp));
    ASSERT_TRUE(setUp.game.start);
    EXPECT_EQ(setUp.positions.front().side, SideWhite);
}

TEST_F(PublishedGameTest, ReaderShowsTheListsEntryOrTheEndOfTheMainLine)
{
    PublishedGameReader reader(db());
    struct Case {
        int entry;
        int shown;
    };
    // The short game's main line ends at entry 6; entry 2 is in the variation.
    for (const Case c : {Case{-1, 6}, Case{0, 0}, Case{2, 2}, Case{6, 6}, Case{99, 6}}) {
        // A negative entry and one past the end both give entry 6, while 0 is a real entry, the
        // start, and must not be taken for "none given".
        PublishedGame game;
        ASSERT_FALSE(reader.read({m_short, c.entry}, game));
        EXPECT_EQ(game.current, c.shown) << "entry " << c.entry;
    }
    PublishedGame missing;
    const std::optional<QString> error = reader.read({m_short + 1000, -1}, missing);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->toStdString(), "Game #" + std::to_string(m_short + 1000) + " is not in this library.");
}

TEST_F(PublishedGameTest, LibraryNumbersInOrder)
{
    std::vector<std::int64_t> numbers;
    ASSERT_FALSE(libraryGameNumbers(db(), numbers));
    // SetUp saves the games in this order, so the numbers are expected in the order of saving.
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{m_random, m_setUp, m_short}));
}

TEST(WebBoardText, ThirtyTwoSquaresByStandardNumber)
{
    // Character i stands for square i + 1: twelve black men, eight empty squares, twelve white
    // men.
    EXPECT_EQ(webBoardText(Position::standardStart()).toStdString(), "bbbbbbbbbbbb........wwwwwwwwwwww");
    Position kings;
    ASSERT_FALSE(parseFen("W:WK32,5:BK1,31", kings));
    // Capitals are kings: B on square 1, w on 5, b on 31 and W on 32. The side to move does not
    // appear in the text.
    EXPECT_EQ(webBoardText(kings).toStdString(), "B...w.........................bW");
}

class PublishedFileTest : public PublishTest {
protected:
    // The entry -1 asks for each game at the end of its main line.
    std::vector<ListedGame> all() const { return {{m_random, -1}, {m_setUp, -1}, {m_short, -1}}; }
    QTemporaryDir m_out;
};

TEST_F(PublishedFileTest, NeverWritesOverTheLibraryItReads)
{
    CB_SQLITE_ONLY(m_library);
    const QString library = m_library.path();
    const qint64 size = QFileInfo(library).size();
    // The library itself, and the same file through a hard link and a symbolic link.
    const QString hard = m_out.filePath(QStringLiteral("hard.db"));
    const QString soft = m_out.filePath(QStringLiteral("soft.db"));
    // A hard link is another name for the same file, so comparing paths cannot reveal it. link()
    // works only within one file system, so the temporary folder must share the library's.
    ASSERT_EQ(::link(library.toLocal8Bit().constData(), hard.toLocal8Bit().constData()), 0);
    ASSERT_TRUE(QFile::link(library, soft));
    for (const QString& target : {library, hard, soft}) {
        SCOPED_TRACE(target.toStdString());
        const PublishSummary pdf = writeGamesPdf(db(), all(), target, QStringLiteral("t"));
        // Has to stop the test here, because the next check dereferences the error.
        ASSERT_TRUE(pdf.error);
        EXPECT_NE(pdf.error->indexOf(QStringLiteral("is the library being read")), -1)
            << pdf.error->toStdString();
        const PublishSummary html = writeGamesWebPage(db(), all(), target, QStringLiteral("t"));
        ASSERT_TRUE(html.error);
        EXPECT_EQ(pdf.written + html.written, 0);
    }
    // The size alone could hide changed content, so the library is also read again and must still
    // list its three games.
    EXPECT_EQ(QFileInfo(library).size(), size);
    std::vector<std::int64_t> numbers;
    ASSERT_FALSE(libraryGameNumbers(db(), numbers));
    EXPECT_EQ(numbers.size(), 3u);
}

TEST_F(PublishedFileTest, AFailedWriteLeavesTheFileThatWasThere)
{
    const QString path = m_out.filePath(QStringLiteral("games.html"));
    {
        // The inner scope closes the file, so the old text is on disk before the page is written.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the page before");
    }
    // No game can be read: nothing is written, and the page before stays.
    const PublishSummary none = writeGamesWebPage(db(), {{m_short + 1000, -1}}, path, QStringLiteral("t"));
    // With one game listed and none readable, the whole write fails, and the unreadable game is
    // also counted as a problem.
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.problems.size(), 1u);
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the page before"));
    // Closed so that the later open looks the path up again and reads the page that has replaced
    // this one.
    kept.close();

    // A folder that does not exist: the message names the file, and no file appears.
    const QString nowhere = m_out.filePath(QStringLiteral("no/such/folder/games.pdf"));
    const PublishSummary missing = writeGamesPdf(db(), all(), nowhere, QStringLiteral("t"));
    ASSERT_TRUE(missing.error);
    EXPECT_NE(missing.error->indexOf(QStringLiteral("cannot be written")), -1)
        << missing.error->toStdString();
    EXPECT_FALSE(QFileInfo::exists(nowhere));

    // The games that can be read are written, the others reported.
    const PublishSummary some =
        writeGamesWebPage(db(), {{m_short, -1}, {m_short + 1000, -1}}, path, QStringLiteral("t"));
    // One unreadable game among readable ones is a problem, not an error: one game is written and
    // one reported.
    EXPECT_FALSE(some.error);
    EXPECT_EQ(some.written, 1);
    EXPECT_EQ(some.problems.size(), 1u);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().startsWith("<!DOCTYPE html>"));
}

TEST_F(PublishedFileTest, StoppingKeepsTheGamesBefore)
{
    const QString path = m_out.filePath(QStringLiteral("games.html"));
    // The callback returns false once two games have been handled, which stops the run before the
    // third of the three.
    const PublishSummary summary = writeGamesWebPage(db(), all(), path, QStringLiteral("t"),
                                                     [](int handled, int) { return handled < 2; });
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.written, 2);
    // Stopping is reported by its own flag and is not an error; the page is still put in place
    // with the two finished games.
    EXPECT_FALSE(summary.error);
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll().count("<section class=\"game\""), 2);
}

} // namespace
} // namespace cb::test
