/*
 * Fills a fresh library with three games before each test and reads them back on request. SetUp
 * builds each game in a document, saves it through the storage and keeps the number it was given;
 * load later turns such a number into a new document placed at a chosen entry. The documents all
 * come from the fixture's m_docs. The order of the saves matters, since a test expects the numbers
 * in that order.
 */
#include "publishtestgames.h"

#include "fen.h"
#include "gamestorage.h"
#include "gametestsupport.h"
#include "movegen.h"
#include "publishedgame.h"

namespace cb::test {

namespace {

// Returns the new row's key, which the game information refers to, or 0 when the insert failed.
// EXPECT is used because ASSERT cannot return from a function that gives a value.
int addPlayer(Database& db, const char* last, const char* first)
{
    const std::optional<qint64> id = db.insert(
        QStringLiteral(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES (?, ?))sql"),
        {QString::fromLatin1(last), QString::fromLatin1(first)});
    EXPECT_TRUE(id) << db.lastError().toStdString();
    return id ? static_cast<int>(*id) : 0;
}

// The game number is read after saving, once the storage has dealt with the document.
std::int64_t save(Database& db, GameDocument& doc, Documents& docs)
{
    GameStorage storage(db);
    const std::optional<SaveFailure> failure = storage.save(doc, docs.prompter, docs.flags);
    EXPECT_FALSE(failure);
    return doc.gameNumber();
}

} // namespace

void PublishTest::SetUp()
{
    LibraryTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked here before the library is used.
    if (IsSkipped() || HasFatalFailure()) return;
    GameStorage storage(db());
    const std::optional<int> notSpecified = storage.notSpecifiedPlayer();
    ASSERT_TRUE(notSpecified);

    GameDocument& random = m_docs.make();
    random.setNotSpecifiedPlayer(*notSpecified);
    GameInformation info;
    // Event and site texts are stored by their rows' keys.
    ASSERT_TRUE(db().execute(QStringLiteral(R"sql(INSERT INTO "Events" ("Event Description") VALUES (?))sql"),
                             {QString::fromLatin1(Event)}));
    ASSERT_TRUE(
        db().execute(QStringLiteral(R"sql(INSERT INTO "Sites" ("Site Description") VALUES ('Leeds'))sql")));
    info.event = Event;
    info.site = "Leeds";
    // Year, month and day are packed as year * 65536 + month * 256 + day: 130745100 here, shown as
    // "12 March 1995".
    info.date = 1995 * 65536 + 3 * 256 + 12;
    info.round = "3";
    info.result = "1-0";
    info.notes = "Played in the last round.";
    info.black = addPlayer(db(), "Smith", "John");
    info.white = addPlayer(db(), "Jones", "Ann");
    info.blackName = "Smith,John";
    info.whiteName = "Jones,Ann";
    random.setInformation(info);
    addRandomGame(random, 20270104, 110, 3);
    m_random = save(db(), random, m_docs);

    GameDocument& setUp = m_docs.make();
    setUp.setNotSpecifiedPlayer(*notSpecified);
    Position start;
    ASSERT_FALSE(parseFen("W:WK10,19,22,26,30:BK27,6,8,12,13", start));
    ASSERT_FALSE(setUp.setStartPosition(start));
    for (int i = 0; i < 12; ++i) {
        MoveList legal;
        generateMoves(setUp.position(), legal);
        // Also keeps the remainder below from dividing by zero.
        if (legal.size == 0) break;
        // Picks a varied but repeatable move: with i = 3 and 7 legal moves, 15 % 7 gives index 1.
        enterLegal(setUp, (i * 5) % legal.size);
    }
    m_setUp = save(db(), setUp, m_docs);

    GameDocument& shortGame = m_docs.make();
    shortGame.setNotSpecifiedPlayer(*notSpecified);
    ASSERT_TRUE(play(shortGame, "11-15 ( 9-14 22-17 ) 23-19 8-11 22-17"));
    // Entries count in written order, variation included: 11-15 is 1, 9-14 and 22-17 are 2 and 3.
    ASSERT_TRUE(shortGame.positionAtEntry(4)); // 23-19
    ASSERT_TRUE(shortGame.Annotate("!", ShortComment));
    m_short = save(db(), shortGame, m_docs);
}

GameDocument& PublishTest::load(std::int64_t number, int entry)
{
    GameDocument& doc = m_docs.make();
    const std::optional<QString> error = GameStorage(db()).load(doc, number);
    // The message is evaluated only when the check fails, so error is dereferenced only when it
    // holds a value.
    EXPECT_FALSE(error) << error->toStdString();
    doc.positionAtEntry(entry >= 0 ? entry : lastTrunkEntry(doc));
    return doc;
}

} // namespace cb::test
