// The keys of the games held in memory: every list they select and sort is the list the SQL
// gives (the whole order, and its first page on its own), over games whose references are
// Null or name nothing, names in every case and alphabet and equal names, games deleted, hit
// lists, every filter and the quick search with its wildcards; and the keys follow the library:
// this connection's saves and deletes, another connection's commits and renamed players.
#include "gameskeys.h"

#include "database.h"
#include "gamesquery.h"
#include "librarytest.h"
#include "readerthreads.h"
#include "templibrary.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <string>
#include <vector>

namespace cb::test {
namespace {

class GamesKeysTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped()) return;
        if (onServer())
            GTEST_SKIP() << "the keys are held for library files; a server library is listed by its SQL";
        // The games are made up rows, without their index entries.
        m_checkAtEnd = false;
    }
    void TearDown() override
    {
        ReaderThreads::setThreads(0);
        GamesKeys::readAlwaysInParallel(false);
        LibraryTest::TearDown();
    }

    qint64 insert(const char* sql, const QVariantList& values)
    {
        const std::optional<qint64> key = db().insert(QString::fromUtf8(sql), values);
        EXPECT_TRUE(key) << db().lastError().toStdString();
        return key.value_or(-1);
    }

    // Players, events, sites, results and openings with names that sort alike without regard to case,
    // names beyond ASCII (which the engine's lower() leaves as they are), equal names and Null
    // first names; `games` games drawn among them, with Null and dangling references and no
    // dates, then every ninth game deleted.
    void fill(int games)
    {
        const char* const last[] = {"Smith",   "smith",   "SMITH", "Ångström", "ångström",
                                    "Émile",   "Zoë",     "zoe",   "",         "O'Brien",
                                    "van Dam", "Van Dam", "Ωmega", "ωmega",    "Smith"};
        const char* const first[] = {"John", nullptr, "J.", nullptr, "Anna", "", nullptr, "Z"};
        for (std::size_t p = 0; p < std::size(last); ++p)
            m_players.push_back(
                insert(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES (?, ?))sql",
                       {QString::fromUtf8(last[p]),
                        first[p % std::size(first)] ? QVariant(QString::fromUtf8(first[p % std::size(first)]))
                                                    : QVariant()}));
        for (const char* e : {"Open", "open", "Cup 100%", "Cup_1", "Ëvent", "Open"})
            m_events.push_back(insert(R"sql(INSERT INTO "Events" ("Event Description") VALUES (?))sql",
                                      {QString::fromUtf8(e)}));
        for (const char* s : {"Leeds", "leeds", "York", "Ürdingen"})
            m_sites.push_back(insert(R"sql(INSERT INTO "Sites" ("Site Description") VALUES (?))sql",
                                     {QString::fromUtf8(s)}));
        m_results = {
            1, 2, 3, 4,
            insert(
                R"sql(INSERT INTO "Results" ("Result Description", "Category") VALUES ('Adjourned', 1))sql",
                {})};
        int id = 100001; // beside whatever openings the library has
        for (const char* o :
             {"Old Fourteenth", "old fourteenth", "Ayrshire Lassie", "Double Corner", "Ëdinburgh"}) {
            ASSERT_TRUE(
                db().execute(R"sql(INSERT INTO "Openings" ("OpeningID", "Opening Name") VALUES (?, ?))sql",
                             {id, QString::fromUtf8(o)}));
            m_openings.push_back(id++);
        }
        QRandomGenerator random(77);
        auto pick = [&](const std::vector<qint64>& keys) -> QVariant {
            const int r = static_cast<int>(random.bounded(static_cast<int>(keys.size()) + 2));
            if (r == static_cast<int>(keys.size())) return QVariant(); // Null
            if (r > static_cast<int>(keys.size())) return 9000 + r;    // no such row
            return keys[static_cast<std::size_t>(r)];
        };
        ASSERT_TRUE(db().begin());
        for (int g = 0; g < games; ++g) {
            const int year = 1900 + static_cast<int>(random.bounded(30));
            const QVariant date =
                g % 11 == 0
                    ? QVariant()
                    : QVariant(g % 7 == 0 ? year * 65536 : year * 65536 + 256 * (1 + g % 12) + g % 28);
            m_ids.push_back(
                insert(R"sql(INSERT INTO "Games" ("Player1", "Player2", "Result", "Event", "Site", "Date",
                                             "Opening", "Round/Game", "Initial Position/Moves", "Source")
                                       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0))sql",
                       {pick(m_players), pick(m_players), pick(m_results), pick(m_events), pick(m_sites),
                        date, pick(m_openings), QString::number(g), QByteArray(1, '\0')}));
        }
        ASSERT_TRUE(db().commit());
        for (std::size_t i = 0; i < m_ids.size(); i += 9) ASSERT_TRUE(GamesQuery(db()).deleteGame(m_ids[i]));
    }

    // The list of a selection from the keys (its whole order and its first page alone) and from
    // the SQL must be the same.
    void expectSameList(const GamesSelection& selection, const std::string& what)
    {
        SCOPED_TRACE(what);
        const BoundClause where = selection.whereClause();
        const std::optional<std::vector<qint64>> sql =
            GamesQuery(db()).gameIds(where.text, selection.orderByClause(), where.values);
        ASSERT_TRUE(sql) << db().lastError().toStdString();
        GamesKeys& keys = GamesKeys::of(db());
        ASSERT_TRUE(keys.refresh());
        const std::optional<std::vector<std::uint32_t>> rows = keys.select(selection);
        ASSERT_TRUE(rows);
        std::vector<qint64> whole;
        if (GamesKeys::isGameNumberOrder(selection.sortSpecification) ||
            GamesKeys::isReversedGameNumberOrder(selection.sortSpecification))
            whole = keys.ids(*rows, GamesKeys::isReversedGameNumberOrder(selection.sortSpecification));
        else
            whole = *keys.order(*rows, selection.sortSpecification)();
        EXPECT_EQ(whole, *sql);
        const std::vector<qint64> first = keys.first(*rows, selection.sortSpecification, 7);
        EXPECT_EQ(first, std::vector<qint64>(sql->begin(),
                                             sql->begin() + static_cast<std::ptrdiff_t>(
                                                                std::min<std::size_t>(7, sql->size()))));
    }

    static const std::vector<QString>& specifications()
    {
        static const std::vector<QString> specs{
            QString(),
            QStringLiteral("Black - Ascending,White - Ascending,Result - Ascending,Date - Ascending,Event - "
                           "Ascending,Site - Ascending,"),
            QStringLiteral("Black - Descending,"),
            QStringLiteral("White - Ascending,Black - Descending,"),
            QStringLiteral("Date - Descending,Game # - Ascending,Black - Ascending,"),
            QStringLiteral("Result - Ascending,Event - Descending,"),
            QStringLiteral("Event - Ascending,Site - Ascending,Date - Ascending,"),
            QStringLiteral("Site - Descending,"),
            QStringLiteral("Game # - Descending,"),
            QStringLiteral("Date - Ascending,"),
            QStringLiteral("Opening - Ascending,Black - Ascending,"),
            QStringLiteral("Opening - Descending,"),
        };
        return specs;
    }

    std::vector<qint64> m_players, m_events, m_sites, m_results, m_openings, m_ids;
};

TEST_F(GamesKeysTest, EveryOrderIsTheOrderOfTheSql)
{
    fill(700);
    for (const bool parallel : {false, true})
        for (unsigned threads : {1u, 3u}) {
            // The keys read on reader threads, in parts, or through the connection.
            GamesKeys::readAlwaysInParallel(parallel, 37);
            GamesKeys::of(db()).libraryClosed(false);
            ReaderThreads::setThreads(threads);
            for (const QString& spec : specifications())
                expectSameList(GamesSelection{std::nullopt, std::nullopt, {}, spec}, spec.toStdString());
        }
}

TEST_F(GamesKeysTest, EverySelectionIsTheSelectionOfTheSql)
{
    fill(500);
    GamesFilter players;
    players.players = {m_players[0], m_players[8], 9001, 1};
    GamesFilter results;
    results.results = {m_results[2], m_results[4]};
    GamesFilter dates;
    dates.startDate = QStringLiteral("1905");
    dates.finishDate = QStringLiteral("March 1920");
    GamesFilter events;
    events.events = {m_events[0], m_events[5]};
    GamesFilter openings;
    openings.openings = {m_openings[0], m_openings[3], 999};
    GamesFilter all;
    all.players = {m_players[1], m_players[2], m_players[3]};
    all.results = {2, 3, 4};
    all.startDate = QStringLiteral("1/1/1901");
    all.events = {m_events[0], m_events[1], m_events[2], m_events[4]};
    const std::pair<const char*, GamesSelection> selections[] = {
        {"hit list",
         {QList<qint64>{m_ids[5], m_ids[3], 999999, m_ids[3], m_ids[0], m_ids[77]}, std::nullopt, {}, {}}},
        {"empty hit list", {QList<qint64>{}, std::nullopt, {}, {}}},
        {"no choice", {std::nullopt, GamesFilter{}, {}, {}}},
        {"players", {std::nullopt, players, {}, {}}},
        {"results", {std::nullopt, results, {}, {}}},
        {"dates", {std::nullopt, dates, {}, {}}},
        {"events", {std::nullopt, events, {}, {}}},
        {"openings", {std::nullopt, openings, {}, {}}},
        {"everything with a hit list", {QList<qint64>{m_ids.begin(), m_ids.begin() + 300}, all, {}, {}}},
        {"quick search smith", {std::nullopt, std::nullopt, QStringLiteral(" SMITH "), {}}},
        {"quick search first last", {std::nullopt, std::nullopt, QStringLiteral("john smith"), {}}},
        {"quick search beyond ASCII", {std::nullopt, std::nullopt, QStringLiteral("ångström"), {}}},
        {"quick search percent", {std::nullopt, std::nullopt, QStringLiteral("100%"), {}}},
        {"quick search underscore", {std::nullopt, std::nullopt, QStringLiteral("p_1"), {}}},
        {"quick search bang", {std::nullopt, std::nullopt, QStringLiteral("!"), {}}},
        {"quick search an opening", {std::nullopt, std::nullopt, QStringLiteral("FOURTEENTH"), {}}},
        {"quick search and filter", {std::nullopt, results, QStringLiteral("open"), {}}},
    };
    for (const auto& [what, selection] : selections)
        for (const QString& spec :
             {QString(), specifications()[1], specifications()[4], specifications()[8]}) {
            GamesSelection s = selection;
            s.sortSpecification = spec;
            expectSameList(s, std::string(what) + " / " + spec.toStdString());
        }
}

// The keys follow the library: a game this connection saves or deletes, a player renamed, and a
// commit of another connection each read them again before the next list; nothing else does.
TEST_F(GamesKeysTest, TheKeysFollowEveryChange)
{
    fill(60);
    GamesKeys& keys = GamesKeys::of(db());
    const GamesSelection byBlack{std::nullopt, std::nullopt, {}, specifications()[2]};
    expectSameList(byBlack, "at first");
    const int loads = keys.loads();
    expectSameList(byBlack, "unchanged");
    EXPECT_EQ(keys.loads(), loads);
    EXPECT_TRUE(keys.current());

    insert(
        R"sql(INSERT INTO "Games" ("Player1", "Result", "Initial Position/Moves") VALUES (?, 3, x'00'))sql",
        {m_players[4]});
    EXPECT_FALSE(keys.current());
    expectSameList(byBlack, "a game added");
    ASSERT_TRUE(GamesQuery(db()).deleteGame(m_ids[1]));
    expectSameList(byBlack, "a game deleted");
    ASSERT_TRUE(db().execute(R"sql(UPDATE "Players" SET "Last Name" = 'Aaron' WHERE "PlayerID" = ?)sql",
                             {m_players[13]}));
    expectSameList(byBlack, "a player renamed");

    // Another connection's commit.
    {
        Database other;
        ASSERT_TRUE(other.open(m_library.path()));
        ASSERT_TRUE(other.execute(R"sql(UPDATE "Games" SET "Player1" = ? WHERE "GameID" = ?)sql",
                                  {m_players[0], m_ids[2]}));
    }
    EXPECT_FALSE(keys.current());
    expectSameList(byBlack, "another connection's change");
    EXPECT_GT(keys.loads(), loads + 3);
}

// What this connection's open transaction wrote may be rolled back: a list inside it shows it,
// and the next list after the rollback does not.
TEST_F(GamesKeysTest, KeysReadInsideATransactionThatRollsBackAreReadAgain)
{
    fill(30);
    const GamesSelection byBlack{std::nullopt, std::nullopt, {}, specifications()[2]};
    expectSameList(byBlack, "at first");
    ASSERT_TRUE(db().begin());
    insert(
        R"sql(INSERT INTO "Games" ("Player1", "Result", "Initial Position/Moves") VALUES (?, 3, x'00'))sql",
        {m_players[4]});
    expectSameList(byBlack, "inside the transaction");
    ASSERT_TRUE(db().rollback());
    EXPECT_FALSE(GamesKeys::of(db()).current());
    expectSameList(byBlack, "after the rollback");
}

// Keys that do not fit leave the list to its SQL.
TEST_F(GamesKeysTest, KeysBeyondWhatIsHeldAreListedThroughTheSql)
{
    fill(20);
    EXPECT_TRUE(GamesKeys::of(db()).refresh());
    insert(R"sql(INSERT INTO "Games" ("Player1", "Initial Position/Moves") VALUES (?, x'00'))sql",
           {qint64{1} << 40});
    EXPECT_FALSE(GamesKeys::of(db()).refresh());
    ASSERT_TRUE(db().execute(R"sql(DELETE FROM "Games" WHERE "Player1" > 100000)sql"));
    insert(R"sql(INSERT INTO "Games" ("Event", "Initial Position/Moves") VALUES ('Open', x'00'))sql", {});
    EXPECT_FALSE(GamesKeys::of(db()).refresh());
}

} // namespace
} // namespace cb::test
