// Server addresses, and the library that new-library makes on a PostgreSQL server from the
// schema script and the template (the server cases run in the server run only).

#include "librarytest.h"
#include "libraryfile.h"
#include "serveraddress.h"
#include "serversnapshot.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace cb {
namespace {

// One address and what reading it must give. For a good address the parts are compared and problem
// is unused; for a refused one the parts are not looked at.
struct AddressCase {
    const char* name;
    const char* text;
    bool good;
    const char* user;
    const char* host;
    // -1 where the address gives no port.
    int port;
    const char* database;
    const char* problem; // part of the refusal
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.name;
}

class ServerAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddressTest, ReadsTheAddressOrSaysWhyNot)
{
    const AddressCase& c = GetParam();
    // A faulty address still counts as a server address, so its fault is reported by parse and it
    // is not taken for a file path.
    EXPECT_TRUE(ServerAddress::isServerAddress(QString::fromUtf8(c.text)));
    QString problem;
    const std::optional<ServerAddress> a = ServerAddress::parse(QString::fromUtf8(c.text), &problem);
    // Stops here on a mismatch, because the lines below read the address or the problem according
    // to this flag.
    ASSERT_EQ(a.has_value(), c.good) << problem.toStdString();
    if (!c.good) {
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << problem.toStdString();
        // The cases with a password use the word "secret" for it, so this search covers them.
        EXPECT_FALSE(problem.contains(QLatin1String("secret"))) << "the refusal shows the password";
        return;
    }
    EXPECT_EQ(a->user.toStdString(), c.user);
    EXPECT_EQ(a->host.toStdString(), c.host);
    EXPECT_EQ(a->port, c.port);
    EXPECT_EQ(a->database.toStdString(), c.database);
    // Written out and read again, the address is the same.
    const std::optional<ServerAddress> again = ServerAddress::parse(a->text());
    ASSERT_TRUE(again) << a->text().toStdString();
    // Comparing the texts also covers what has no comparison of its own here, such as the sslmode
    // option. The host is compared again because it is escaped in the text: %2Ftmp%2Fpg%20run has
    // to come back as "/tmp/pg run".
    EXPECT_EQ(again->text(), a->text());
    EXPECT_EQ(again->host, a->host);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ServerAddressTest,
    ::testing::Values(
        AddressCase{"full", "postgresql://club@db.example.org:5433/games", true, "club", "db.example.org", 5433,
                    "games", ""},
        AddressCase{"shortScheme", "postgres://club@localhost/games", true, "club", "localhost", -1, "games", ""},
        AddressCase{"defaultsOnly", "postgresql:///games", true, "", "", -1, "games", ""},
        AddressCase{"socketFolder", "postgresql://postgres@%2Ftmp%2Fpg%20run:5432/lib", true, "postgres",
                    "/tmp/pg run", 5432, "lib", ""},
        AddressCase{"ipv6", "postgresql://u@[::1]:6000/x", true, "u", "::1", 6000, "x", ""},
        AddressCase{"sslMode", "postgresql://u@h/x?sslmode=require", true, "u", "h", -1, "x", ""},
        AddressCase{"passwordInUser", "postgresql://u:secret@h/x", false, "", "", 0, "", "PGPASSWORD"},
        AddressCase{"passwordOption", "postgresql://u@h/x?password=secret", false, "", "", 0, "", "~/.pgpass"},
        // A password beside another fault is refused as a password: every other refusal shows
        // the address.
        AddressCase{"passwordAndOtherOption", "postgresql://u:secret@h/x?foo=1", false, "", "", 0, "", "PGPASSWORD"},
        AddressCase{"passwordAfterOtherOption", "postgresql://u@h/x?foo=1&password=secret", false, "", "", 0, "",
                    "PGPASSWORD"},
        AddressCase{"passwordAndBadSslMode", "postgresql://u:secret@h/x?sslmode=always", false, "", "", 0, "",
                    "PGPASSWORD"},
        AddressCase{"passwordAndNoDatabase", "postgresql://u:secret@h:5432", false, "", "", 0, "", "PGPASSWORD"},
        AddressCase{"passwordAndBadPort", "postgresql://u:secret@h:54x/x", false, "", "", 0, "", "PGPASSWORD"},
        AddressCase{"noDatabase", "postgresql://u@h:5432", false, "", "", 0, "", "names no database"},
        AddressCase{"emptyDatabase", "postgresql://u@h/", false, "", "", 0, "", "names no database"},
        AddressCase{"badPort", "postgresql://u@h:54x/x", false, "", "", 0, "", "port"},
        AddressCase{"portOutOfRange", "postgresql://u@h:70000/x", false, "", "", 0, "", "port"},
        AddressCase{"otherOption", "postgresql://u@h/x?options=-c%20x", false, "", "", 0, "", "only option"},
        AddressCase{"badSslMode", "postgresql://u@h/x?sslmode=always", false, "", "", 0, "", "only option"}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

TEST(ServerAddress, FilePathsAreNoAddresses)
{
    // Neither the drive's colon in "C:\\games\\club.db" nor a file name that begins with
    // "postgresql" makes an address.
    for (const char* path : {"/home/club/crownb2.db", "crownb2.db", "C:\\games\\club.db", "postgresql.db"})
        EXPECT_FALSE(ServerAddress::isServerAddress(QString::fromUtf8(path))) << path;
}

// The server cases: they skip in the SQLite run.
class ServerLibraryTest : public test::LibraryTest {
protected:
    void SetUp() override
    {
        test::LibraryTest::SetUp();
        // The base class may have skipped the test already, and then the library is not asked what
        // it runs on. A skip in SetUp keeps the test's body from running.
        if (!IsSkipped() && !onServer()) GTEST_SKIP() << "a server library's own behaviour";
    }

    // Names from a statement over the template file.
    QStringList templateNames(const QString& sql)
    {
        QStringList names;
        // The function handed over returns a problem text, or nothing when there is none. A failed
        // statement is recorded as a test failure instead.
        withTemplateConnection(m_library.templatePath(), [&](QSqlDatabase& db) -> std::optional<QString> {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql));
            while (q.next()) names << q.value(0).toString();
            return std::nullopt;
        });
        // Sorted here and in serverNames rather than by the statements, because the two engines
        // may order the same names differently.
        names.sort();
        return names;
    }

    // The same for the server's library. If the statement fails, the failure is recorded and an
    // empty list returned.
    QStringList serverNames(const QString& sql)
    {
        QStringList names;
        std::optional<QSqlQuery> q = db().select(sql);
        EXPECT_TRUE(q) << db().lastError().toStdString();
        while (q && q->next()) names << q->value(0).toString();
        names.sort();
        return names;
    }
};

// The tables and views have the same columns on both engines (schema_test.cpp runs on both);
// the indexes and views are the same as well.
TEST_F(ServerLibraryTest, HasTheIndexesAndViewsOfTheTemplate)
{
    // SQLite makes the sqlite_autoindex entries itself for keys and unique constraints. They have
    // no counterpart by name on the server, just as the server's own _pkey indexes, left out
    // below, have none in the template.
    const QStringList indexes = templateNames(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_autoindex%'");
    // Otherwise two empty lists would pass as equal.
    EXPECT_FALSE(indexes.isEmpty());
    EXPECT_EQ(serverNames("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                          "AND indexname NOT LIKE '%_pkey'"),
              indexes);
    const QStringList views = templateNames("SELECT name FROM sqlite_master WHERE type = 'view'");
    EXPECT_EQ(views.size(), 7);
    EXPECT_EQ(serverNames("SELECT table_name FROM information_schema.views WHERE table_schema = current_schema()"),
              views);
}

TEST_F(ServerLibraryTest, NewLibraryTakesTheTemplatesRowsAndCountsOnFromThem)
{
    // A club's own template with a marker of its own.
    {
        // The block ends the life of this connection object before removeDatabase is called, since
        // Qt requires that no object still uses a connection being removed.
        QSqlDatabase t = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("template-edit"));
        t.setDatabaseName(m_library.templatePath());
        ASSERT_TRUE(t.open());
        ASSERT_TRUE(QSqlQuery(t).exec(R"(INSERT INTO "Markers" ("MarkerID", "Marker Characters", )"
                                      R"("Marker Description") VALUES (20, '+', 'Club marker'))"));
        t.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("template-edit"));

    // Made after the edit, so the club's marker has to arrive in it along with the template's own
    // rows.
    const std::optional<QString> other = m_library.makeLibrary(QStringLiteral("other"));
    ASSERT_TRUE(other) << m_library.problem().toStdString();
    Database second;
    ASSERT_TRUE(second.open(*other)) << second.lastError().toStdString();
    EXPECT_EQ(second.scalar(R"(SELECT "Marker Description" FROM "Markers" WHERE "MarkerID" = 20)")->toString(),
              "Club marker");
    EXPECT_EQ(second.scalar(R"(SELECT count(*) FROM "Results")")->toInt(), 4);
    // Rows copied with their numbers do not move a PostgreSQL sequence on, so a new library must
    // set each counter past the highest copied number. After marker 20 comes 21, and after the
    // single player 1 comes 2. Without that, new rows could get numbers already in use.
    EXPECT_EQ(second.insert(R"(INSERT INTO "Markers" ("Marker Characters") VALUES ('++'))"), 21);
    EXPECT_EQ(second.insert(R"(INSERT INTO "Players" ("Last Name") VALUES ('Smith'))"), 2);
}

TEST_F(ServerLibraryTest, NewLibraryRefusesADatabaseThatIsNotEmpty)
{
    // The fixture has already made a library at this address, so a second creation there must be
    // refused.
    const std::optional<QString> problem = createLibrary(m_library.templatePath(), m_library.path());
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->contains("is not empty")) << problem->toStdString();
    // The refusal must leave the existing rows as they were: seven markers, neither doubled nor
    // removed.
    EXPECT_EQ(db().scalar(R"(SELECT count(*) FROM "Markers")")->toInt(), 7);
}

TEST_F(ServerLibraryTest, OpenRefusesADatabaseWithoutTheLibraryTables)
{
    // The library is damaged on purpose, so the check at the end of the test is switched off.
    m_checkAtEnd = false;
    ASSERT_TRUE(db().execute(R"(DROP TABLE "Positions")"));
    Database other;
    EXPECT_FALSE(other.open(m_library.path()));
    EXPECT_TRUE(other.lastError().contains(R"(has no table "Positions")")) << other.lastError().toStdString();
    // The server itself could be reached, so a refused open also has to give up the connection it
    // made.
    EXPECT_FALSE(other.isOpen());
}

TEST_F(ServerLibraryTest, AServerThatCannotBeReachedIsNamedWithoutThePassword)
{
    // PostgreSQL's client library reads the password from this variable. It is set so that there
    // is a password which the message could show, and removed right after the attempt so that
    // later connections do not use it.
    qputenv("PGPASSWORD", "secret-of-the-club");
    Database other;
    // The host is a socket folder that does not exist, so the attempt fails without any network.
    // The message must repeat the address with its escapes as written.
    EXPECT_FALSE(other.open(QStringLiteral("postgresql://club@%2Fno%2Fsuch%2Ffolder:5999/games")));
    qunsetenv("PGPASSWORD");
    EXPECT_TRUE(other.lastError().contains("postgresql://club@%2Fno%2Fsuch%2Ffolder:5999/games"))
        << other.lastError().toStdString();
    EXPECT_FALSE(other.lastError().contains("secret")) << other.lastError().toStdString();
    EXPECT_FALSE(other.isOpen());
}

// Two snapshots of a server, and whether a transaction ended between them.
struct SnapshotCase {
    const char* name;
    // Snapshots are in PostgreSQL's text form, lowest running number:next number:running numbers.
    // In "100:104:100,102" the transactions 100 and 102 are running, 101 and 103 have ended, and
    // 104 and above had not begun.
    const char* before;
    const char* now;
    bool ended;
};

void PrintTo(const SnapshotCase& c, std::ostream* os)
{
    *os << c.name;
}

class ServerSnapshotTest : public ::testing::TestWithParam<SnapshotCase> {};

TEST_P(ServerSnapshotTest, TellsWhetherATransactionEndedBetweenThem)
{
    const SnapshotCase& c = GetParam();
    EXPECT_EQ(transactionsEndedBetween(QString::fromLatin1(c.before), QString::fromLatin1(c.now)), c.ended);
}

// With "100:107:100,102,104,105,106" the three new transactions are all listed as running, so none
// ended. With "100:106:100,102,104" the number 105 is below the bound but not listed, so it began
// and ended in between. The last three cases cannot be compared properly: bounds that go back, an
// empty text, and a running number 104 that is not below its bound 104. They count as ended, so
// doubt is answered as a change.
INSTANTIATE_TEST_SUITE_P(
    Snapshots, ServerSnapshotTest,
    ::testing::Values(SnapshotCase{"same", "100:104:100,102", "100:104:100,102", false},
                      SnapshotCase{"newOnesStillRunning", "100:104:100,102", "100:107:100,102,104,105,106", false},
                      SnapshotCase{"aRunningOneEnded", "100:104:100,102", "100:104:100", true},
                      SnapshotCase{"aNewOneEnded", "100:104:100,102", "100:106:100,102,104", true},
                      SnapshotCase{"theOldestRunningEnded", "100:104:100,102", "102:105:102,104", true},
                      SnapshotCase{"manyBegunFewRunning", "100:100:", "100:5000:4999", true},
                      SnapshotCase{"nowOlder", "100:104:", "99:103:", true},
                      SnapshotCase{"noSnapshot", "", "100:104:", true},
                      SnapshotCase{"runningOutsideItsBounds", "100:104:", "100:104:104", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cb
