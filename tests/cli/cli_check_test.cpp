// crownbook-cli check over real libraries, and the tool's guard against text from files that
// a terminal would obey.
#include "gamestorage.h"

#include "clirun.h"
#include "gametestsupport.h"
#include "librarytest.h"
#include "positionindex.h"
#include "storagetestsupport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

class CliCheck : public LibraryTest {
protected:
    // Plays the moves into a new document and saves it through GameStorage, giving tests a game
    // stored by the real save path. Returns the game number, which is read only after the save.
    qint64 store(const std::string& moves, const std::string& event = {})
    {
        GameStorage storage(db());
        GameDocument& doc = m_docs.make();
        doc.setNotSpecifiedPlayer(*storage.notSpecifiedPlayer());
        EXPECT_TRUE(play(doc, moves));
        if (!event.empty()) {
            // applyInformation takes the whole record, so the current one is read, changed in one
            // field and handed back.
            GameInformation info = doc.information();
            info.event = event;
            doc.applyInformation(info);
        }
        // save returns a failure or nothing, so false means that the game was stored.
        EXPECT_FALSE(storage.save(doc, m_docs.prompter, m_docs.flags));
        return doc.gameNumber();
    }

    Documents m_docs{false};
};

TEST_F(CliCheck, SoundLibraryWithAStaleEntry)
{
    store("11-15 23-19 8-11 22-17");
    // This game has three moves and so three index entries, the 3 in the expected output. Deleting
    // the game leaves them behind, and the check reports them without counting them as damage: the
    // exit status stays 0.
    const qint64 gone = store("9-14 22-17 11-15");
    ASSERT_FALSE(GameStorage(db()).deleteGame(gone));
    db().close();

    const CliRun r = runCli({"check", m_library.path()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(),
              "3 index entries name games no longer in the library (compaction removes them).\n"
              "Library is sound.\n");
    EXPECT_EQ(r.err.toStdString(), "");
}

TEST_F(CliCheck, DamageIsListedAndCounted)
{
    m_checkAtEnd = false; // its library is damaged on purpose
    const qint64 id = store("11-15 23-19 8-11 22-17");
    // Two independent kinds of damage: a player number that no row has, and the missing index
    // entry of the position after the fourth and last move. Both must be reported, so the check
    // may not stop at the first.
    ASSERT_TRUE(db().execute(R"(UPDATE "Games" SET "Player1" = 404 WHERE "GameID" = ?)", {id}));
    ASSERT_TRUE(db().execute(R"(DELETE FROM "Positions" WHERE "Games" = ?)", {PositionIndex::entry(id, 4)}));
    db().close();

    const CliRun r = runCli({"check", m_library.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.toStdString(), "Game #1: its Black player (404) does not exist.\n"
                                   "Game #1: the position after entry 4 is not in the index.\n"
                                   "2 problems found.\n");
}

// The desktop program saves and reads while crownbook-cli imports into the same library: each
// save either lands whole or is refused with the busy message, every read sees whole games
// only, and the library is sound at the end with every game of both.
TEST_F(CliCheck, TwoProgramsOnOneLibrary)
{
    QByteArray pdn;
    const char* const games[] = {"1. 11-15 23-19 2. 8-11 22-17 3. 4-8 17-13 1-0\n\n",
                                 "1. 9-14 22-17 2. 11-15 25-22 0-1\n\n",
                                 "1. 10-15 21-17 2. 11-16 17-13 1/2-1/2\n\n"};
    // Events repeat every 50 games and move texts every 3, so g = 4 gives "Run 4" with the second
    // text. The large count keeps the import running long enough for saves to overlap it.
    for (int g = 0; g < 20000; ++g) pdn += "[Event \"Run " + QByteArray::number(g % 50) + "\"]\n" + games[g % 3];
    const QString file = m_library.file("many.pdn");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdn);
    out.close();

    // Started directly and not through runCli, which returns only with the finished result, so
    // this process can work on the library in the meantime.
    QProcess import;
    import.start(QStringLiteral(CB_CLI), {"import-pdn", m_library.path(), file});
    // If the program never started, its state would already be NotRunning and the loop below would
    // be skipped.
    ASSERT_TRUE(import.waitForStarted());
    int saved = 0;
    int refused = 0;
    // With no event loop running, QProcess notices the end of the import inside waitForFinished at
    // the bottom, which also spaces the rounds by up to 50 ms. Without that call the loop would
    // not end.
    while (import.state() != QProcess::NotRunning) {
        // Whole games only: every stored game has its record.
        EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Games" WHERE "Initial Position/Moves" IS NULL)")->toInt(), 0);
        GameStorage storage(db());
        GameDocument& doc = m_docs.make();
        // An empty answer becomes 0 here instead of being dereferenced, so the round still reaches
        // the save.
        doc.setNotSpecifiedPlayer(storage.notSpecifiedPlayer().value_or(0));
        ASSERT_TRUE(play(doc, "11-15 24-20"));
        if (const std::optional<SaveFailure> failure = storage.save(doc, m_docs.prompter, m_docs.flags)) {
            // Being busy is the only accepted reason for a refusal; any other message fails the
            // test.
            EXPECT_TRUE(failure->message.startsWith("The library is busy")) << failure->message.toStdString();
            ++refused;
        } else {
            ++saved;
        }
        import.waitForFinished(50);
    }
    EXPECT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
    // At least one save must succeed for the run to show anything about two writers. Refusals may
    // be zero, since that depends on timing.
    EXPECT_GT(saved, 0);
    // An exact sum shows both that the import lost no game and that a refused save left none
    // behind.
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Games")")->toInt(), 20000 + saved);
    db().close();

    const CliRun r = runCli({"check", m_library.path()});
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    // Only the end is compared, because the check may print a line on stale entries before it.
    EXPECT_TRUE(r.out.endsWith("Library is sound.\n")) << r.out.toStdString();
    RecordProperty("saves", saved);
    RecordProperty("refused saves", refused);
}

TEST_F(CliCheck, WrongCalls)
{
    db().close();
    // Status 2 means a wrongly formed command line, status 1 a well-formed one that could not be
    // carried out.
    EXPECT_EQ(runCli({"check"}).code, 2);
    EXPECT_EQ(runCli({"check", m_library.path(), "x"}).code, 2);
    const CliRun missing = runCli({"check", m_library.path() + ".missing"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains("does not exist")) << missing.err.toStdString();
}

// A tag or comment may hold bytes that a terminal takes as commands (ESC sequences that set the
// title or clear the screen, C1 controls); the tool shows them escaped, the library keeps them.
TEST_F(CliCheck, ControlCharactersFromFilesReachTheTerminalEscaped)
{
    db().close();
    // The literal is split before "1m" because a hex escape takes every hex digit that follows, so
    // \x9b1 would be read as one escape. \xc2\x9b is the UTF-8 form of the control character
    // U+009B.
    const QByteArray event = "Open\x1b]0;owned\x07\x1b[2J \xc2\x9b" "1m end\ttab";
    const QString pdn = m_library.file("games.pdn");
    QFile file(pdn);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first game carries its control bytes in a tag and a comment and is stored. The second
    // has them among the moves and fails, which sends them through the error message; --keep-going
    // still leaves game 1 for the commands below.
    file.write("[Event \"" + event + "\"]\n1. 11-15 {a \x1b[31mred\x1b[0m note} 23-19 *\n\n"
               "[Event \"Second\"]\n1. 11-15 \x1b[2J 23-19 *\n");
    file.close();
    const CliRun imported = runCli({"import-pdn", m_library.path(), pdn, "--keep-going"});
    EXPECT_EQ(imported.code, 1);
    EXPECT_TRUE(imported.err.contains("(game #2)")) << imported.err.toStdString();
    EXPECT_FALSE(imported.err.contains(QChar(0x1b))) << imported.err.toStdString();

    const CliRun shown = runCli({"show", m_library.path(), "1"});
    EXPECT_EQ(shown.code, 0);
    // Each control byte is shown as \x and two hex digits, so U+009B appears as its two bytes
    // \xC2\x9B. The tab is left as it is.
    EXPECT_TRUE(shown.out.contains(R"(Event: Open\x1B]0;owned\x07\x1B[2J \xC2\x9B1m end)" "\ttab\n"))
        << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains(R"({a \x1B[31mred\x1B[0m note})")) << shown.out.toStdString();
    EXPECT_FALSE(shown.out.contains(QChar(0x1b)));

    const CliRun exported = runCli({"export", m_library.path(), "1", "--pdn"});
    EXPECT_EQ(exported.code, 0);
    EXPECT_TRUE(exported.out.contains(R"([Event "Open\x1B]0;owned\x07)")) << exported.out.toStdString();
    EXPECT_TRUE(exported.out.contains("\r\n")) << "CR LF line ends stay as they are";
    EXPECT_FALSE(exported.out.contains(QChar(0x1b)));

    ASSERT_TRUE(db().open(m_library.path())); // the stored text is unchanged
    // Compared as raw bytes, which shows that the escaping happens on output and not while
    // importing.
    EXPECT_EQ(db().scalar(R"(SELECT "Event Description" FROM "Events" WHERE "Event Description" LIKE 'Open%')")
                  ->toByteArray(),
              event);
}

// The player names of the statistics and of the From and To this position lines come from
// game files too.
TEST_F(CliCheck, ControlCharactersInNamesReachTheTerminalEscapedInStatisticsAndFromToLines)
{
    db().close();
    const QString pdn =
        m_library.writeFile("games.pdn", "[Black \"Red\x1b[31mEvil\"]\n[White \"Blue\x1b]0;title\x07\"]\n"
                                         "[Result \"1-0\"]\n1. 11-15 23-19 1-0\n");
    ASSERT_EQ(runCli({"import-pdn", m_library.path(), pdn}).code, 0);
    const QString red = R"(Red\x1B[31mEvil)";
    const QString blue = R"(Blue\x1B]0;title\x07)";

    const CliRun players = runCli({"stats", m_library.path(), "players"});
    EXPECT_EQ(players.code, 0);
    EXPECT_EQ(players.out.toStdString(), "(2 Players)\n" + blue.toStdString() +
                                             "   Played 1, Won 0, Drawn 0, Lost 1, Win percentage=0.00%\n" +
                                             red.toStdString() +
                                             "   Played 1, Won 1, Drawn 0, Lost 0, Win percentage=100.00%\n");
    const CliRun from = runCli({"from", m_library.path(), "--moves", "11-15"});
    EXPECT_EQ(from.code, 0);
    EXPECT_TRUE(from.out.startsWith(blue + " played 23-19 against " + red + " (Game #1)\n"))
        << from.out.toStdString();
    const CliRun to = runCli({"to", m_library.path(), "--moves", "11-15"});
    EXPECT_EQ(to.code, 0);
    EXPECT_TRUE(to.out.startsWith(red + " played 11-15 against " + blue + " (Game #1)\n"))
        << to.out.toStdString();
    for (const CliRun* r : {&players, &from, &to})
        EXPECT_FALSE(r->out.contains(QChar(0x1b))) << r->out.toStdString();
}

// A comment that its file spreads over two lines holds a line break, which is text: shown as a
// line break, while the control characters around it stay escaped.
TEST_F(CliCheck, ALineBreakInACommentIsShownAsALineBreak)
{
    db().close();
    const QString pdn = m_library.writeFile(
        "games.pdn", "[Result \"1-0\"]\n1. 11-15 {first line\r\nsecond line\x1b[2J\nthird} 23-19 1-0\n");
    ASSERT_EQ(runCli({"import-pdn", m_library.path(), pdn}).code, 0);
    const CliRun shown = runCli({"show", m_library.path(), "1"});
    EXPECT_EQ(shown.code, 0);
    EXPECT_TRUE(shown.out.endsWith("11-15 {first line\nsecond line\\x1B[2J\nthird} 23-19 \n"))
        << shown.out.toStdString();
    EXPECT_FALSE(shown.out.contains(QChar('\r'))) << shown.out.toStdString();
}

} // namespace
} // namespace cb::test
