/*
 * Checks a newly made library against lists written out here: the fields of its tables, the
 * columns of its views, the rows it starts with, its unique and search indexes, and the text of
 * the games list. The tests read the database through two helpers, columnsOf and rows, which turn
 * a failed query into a list holding the error text, so that a comparison fails and shows the
 * reason. Tables, views and listed games are parameterized, one test for each row of an array.
 * Statements are written to suit both SQLite and a server, and checks that depend on SQLite are
 * skipped or guarded. A field added to a table has to be added to its array as well.
 */
#include "librarytest.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <ostream>

namespace cb {
namespace {

struct Relation {
    const char* name;
    QStringList columns; // tables: all fields in order; views: the columns others rely on
};

// GoogleTest finds this by the argument's type, so it has to stand in the same namespace as
// Relation. Failures then show the name instead of raw bytes.
void PrintTo(const Relation& r, std::ostream* os)
{
    *os << r.name;
}

// GoogleTest takes letters, digits and underscores in the name of a parameterized test, so "Move
// Comments" becomes "Move_Comments". The cast is needed because isalnum is undefined for negative
// char values.
std::string rowName(const char* name)
{
    std::string out;
    for (const char* c = name; *c; ++c) out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return out;
}

QStringList columnsOf(Database& db, const QString& relation)
{
    QStringList names;
    // The condition is never true, so no row is read, yet the result still describes its columns.
    // This works alike for tables and views and needs no catalogue query of one engine.
    std::optional<QSqlQuery> q =
        db.select(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(quotedName(relation)));
    if (!q) return {QStringLiteral("<error: %1>").arg(db.lastError())};
    const QSqlRecord record = q->record();
    for (int i = 0; i < record.count(); ++i) names << record.fieldName(i);
    return names;
}

class TableTest : public test::LibraryTest, public ::testing::WithParamInterface<Relation> {};

TEST_P(TableTest, HasExactlyTheFields)
{
    // The lists are compared whole, so a missing, additional, renamed or moved field fails. Order
    // matters because some statements here insert into "Positions" without naming the fields.
    EXPECT_EQ(columnsOf(db(), GetParam().name), GetParam().columns);
}

const Relation tables[] = {
    {"Games",
     {"GameID", "Event", "Site", "Date", "Round/Game", "Player1", "Player2", "Result", "Notes",
      "Initial Position/Moves", "Source", "Opening"}},
    {"Players", {"PlayerID", "Last Name", "First Name(s)", "Country", "Date of Birth", "Comments", "Photo"}},
    {"Events", {"EventID", "Event Description", "Comments"}},
    {"Sites", {"SiteID", "Site Description"}},
    {"Results", {"ResultID", "Result Description", "Result Score", "Category"}},
    {"Markers", {"MarkerID", "Marker Characters", "Marker Description"}},
    {"Move Comments", {"GameID", "Number", "Comment"}},
    {"Move Qualities", {"GameID", "Number", "Quality"}},
    {"Openings", {"OpeningID", "Opening Name"}},
    {"Positions", {"Position1to4", "Position5to8", "Position9to12", "Games"}},
};

INSTANTIATE_TEST_SUITE_P(Schema, TableTest, ::testing::ValuesIn(tables),
                         [](const auto& info) { return rowName(info.param.name); });

class ViewTest : public test::LibraryTest, public ::testing::WithParamInterface<Relation> {};

TEST_P(ViewTest, HasTheColumnsOthersRelyOn)
{
    // Views are held to less than tables: a view may have more columns than listed, in another
    // order.
    const QStringList present = columnsOf(db(), GetParam().name);
    for (const QString& column : GetParam().columns)
        EXPECT_TRUE(present.contains(column)) << column.toStdString() << " missing from " << GetParam().name;
}

const Relation views[] = {
    {"qryGamesList",
     {"GameID", "Game", "Player1", "Player2", "Result", "Event", "Date", "l1", "f1", "l2", "f2", "r", "e",
      "s", "Opening", "o"}},
    {"qryEvents", {"Event", "EventID"}},
    {"qryMarkers", {"Marker", "MarkerID"}},
    {"qryPlayers", {"Player", "PlayerID"}},
    {"qryResults", {"Result", "ResultID"}},
    {"qrySites", {"Site", "SiteID"}},
    {"qryResultsScore", {"Result", "ResultID"}},
};

INSTANTIATE_TEST_SUITE_P(Schema, ViewTest, ::testing::ValuesIn(views),
                         [](const auto& info) { return rowName(info.param.name); });

// Every row of sql, each row's columns joined by "|" (Null shown as <null>).
QStringList rows(Database& db, const QString& sql, const QVariantList& values = {})
{
    QStringList out;
    std::optional<QSqlQuery> q = db.select(sql, values);
    if (!q) return {QStringLiteral("<error: %1>").arg(db.lastError())};
    while (q->next()) {
        QStringList cells;
        // Null and the empty string must stay apart here: "1||<null>" is number 1, an empty text
        // and a Null.
        for (int i = 0; i < q->record().count(); ++i)
            cells << (q->value(i).isNull() ? QStringLiteral("<null>") : q->value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

using TemplateTest = test::LibraryTest;

TEST_F(TemplateTest, HoldsTheFixedRows)
{
    // The one player is the not-specified one, whose number 1 the games list tests below use for
    // an empty name.
    EXPECT_EQ(rows(db(), R"sql(SELECT "PlayerID", "Last Name", "First Name(s)" FROM "Players")sql"),
              QStringList{"1||<null>"});
    EXPECT_EQ(rows(db(), R"(SELECT "EventID", "Event Description" FROM "Events")"), QStringList{"1|"});
    EXPECT_EQ(rows(db(), R"(SELECT count(*) FROM "Sites")"), QStringList{"0"});
    EXPECT_EQ(
        rows(
            db(),
            R"(SELECT "ResultID", "Result Description", "Result Score", "Category" FROM "Results" ORDER BY 1)"),
        (QStringList{"1||0|0", "2|1-0|2|0", "3|1/2-1/2|3|0", "4|0-1|4|0"}));
    // Result 1, the empty one with score 0, does not appear in this view. The query names no
    // order, so the rows are expected as the view gives them.
    EXPECT_EQ(rows(db(), R"(SELECT "Result", "ResultID" FROM "qryResultsScore")"),
              (QStringList{"1-0|2", "1/2-1/2|3", "0-1|4"}));

    // The first marker in stored order means "no marker"; the others are move-quality signs.
    const QStringList markers =
        rows(db(), R"(SELECT "Marker Characters" FROM "Markers" ORDER BY "MarkerID")");
    // Stops the test on a short list, since the first element is read next.
    ASSERT_GE(markers.size(), 5);
    EXPECT_EQ(markers[0], "<null>");
    for (const char* sign : {"!", "!!", "?", "??", "!?", "?!"}) EXPECT_TRUE(markers.contains(sign)) << sign;
    for (const QString& m : markers.mid(1)) EXPECT_TRUE(m.size() == 1 || m.size() == 2) << m.toStdString();
    EXPECT_EQ(rows(db(), R"(SELECT count(*) FROM "Games")"), QStringList{"0"});
    EXPECT_EQ(rows(db(), R"(SELECT count(*) FROM "Positions")"), QStringList{"0"});

    // The program's opening names, by their numbers.
    EXPECT_EQ(rows(db(), R"(SELECT count(*), min("OpeningID"), max("OpeningID") FROM "Openings")"),
              QStringList{"78|1|78"});
    EXPECT_EQ(rows(db(), R"(SELECT "Opening Name" FROM "Openings" WHERE "OpeningID" IN (1, 48) ORDER BY 1)"),
              (QStringList{"Old Fourteenth", "Single Corner"}));
}

TEST_F(TemplateTest, AddedResultsKeepTheDefaultScore)
{
    // The statement leaves the score out, so the column's default of 0 is stored. The scoring view
    // must then still show its three rows, without the new result.
    ASSERT_TRUE(db().insert(R"(INSERT INTO "Results" ("Result Description", "Category") VALUES ('*', 1))"));
    EXPECT_EQ(
        rows(db(), R"(SELECT "Result Score", "Category" FROM "Results" WHERE "Result Description" = '*')"),
        QStringList{"0|1"});
    EXPECT_EQ(rows(db(), R"(SELECT count(*) FROM "qryResultsScore")"), QStringList{"3"});
}

TEST_F(TemplateTest, UniqueIndexesRefuseDuplicates)
{
    const char* const duplicates[] = {
        R"(INSERT INTO "Positions" ("Position1to4", "Position5to8", "Position9to12", "Games") VALUES (-5, 7, 0, NULL))",
        R"(INSERT INTO "Move Comments" ("GameID", "Number", "Comment") VALUES (3, 1, 'a'))",
        R"(INSERT INTO "Move Qualities" ("GameID", "Number", "Quality") VALUES (3, 1, '!'))",
        R"(INSERT INTO "Markers" ("Marker Characters", "Marker Description") VALUES ('+', 'Plus'))",
    };
    // Each statement runs twice: the first run shows that the row is acceptable in itself, so the
    // refusal of the second can come from the duplicate. The word is looked for without regard to
    // case because the engines spell their messages differently.
    for (const char* sql : duplicates) {
        SCOPED_TRACE(sql);
        ASSERT_TRUE(db().execute(sql)) << db().lastError().toStdString();
        EXPECT_FALSE(db().execute(sql));
        EXPECT_NE(db().lastError().indexOf("UNIQUE", 0, Qt::CaseInsensitive), -1) << db().lastError().toStdString();
    }
    // Codes that differ in one of the three are another position.
    EXPECT_TRUE(db().execute(R"(INSERT INTO "Positions" VALUES (-5, 7, 1, ?))", {QByteArray("")}));
    // Markers without characters may repeat; only the characters are unique.
    EXPECT_TRUE(db().execute(R"(INSERT INTO "Markers" ("Marker Description") VALUES ('Also nothing'))"));
}

TEST_F(TemplateTest, FilterFieldsAreIndexed)
{
    // The server's indexes are compared with the template's by name (serverlibrary_test.cpp).
    CB_SQLITE_ONLY(m_library);
    // SQLite names the index it searches with in the plan.
    for (const char* field : {"Player1", "Player2", "Result", "Event", "Site", "Date"}) {
        // The plan's rows are joined into one text. It has to name the index "Games Player1" for
        // the field Player1, and so on; a plan that reads through the whole table names none.
        const QString plan =
            rows(db(), QStringLiteral(R"(EXPLAIN QUERY PLAN SELECT "GameID" FROM "Games" WHERE "%1" = 3)")
                           .arg(field))
                .join(' ');
        EXPECT_NE(plan.indexOf("USING"), -1) << field << ": " << plan.toStdString();
        EXPECT_NE(plan.indexOf(QStringLiteral("Games %1").arg(field)), -1) << plan.toStdString();
    }
    const QString plan =
        rows(
            db(),
            R"(EXPLAIN QUERY PLAN SELECT "Games" FROM "Positions" WHERE "Position1to4" = 1 AND "Position5to8" = 2 AND "Position9to12" = 3)")
            .join(' ');
    // The positions are stored in the order of their codes, so the search runs on the table's key.
    EXPECT_NE(
        plan.indexOf(
            "SEARCH Positions USING PRIMARY KEY (Position1to4=? AND Position5to8=? AND Position9to12=?)"),
        -1)
        << plan.toStdString();
}

TEST_F(TemplateTest, ByteStringsKeepEveryByte)
{
    m_checkAtEnd = false; // raw bytes for a record and an index row
    QByteArray record;
    // Every byte value from 0 to 255 once, then zeros, 0x1A and a line end, which are bytes that a
    // conversion to text could cut short or change.
    for (int i = 0; i < 256; ++i) record += static_cast<char>(i);
    record += QByteArray("\0\0\x1a\r\n", 5);
    const std::optional<qint64> id =
        db().insert(R"(INSERT INTO "Games" ("Initial Position/Moves", "Source") VALUES (?, 0))", {record});
    ASSERT_TRUE(id);
    // A game with GameID 70000 at entry 5 appends 0x70 0x11 0x01 0x05 to the position's entries.
    const QByteArray entries("\x70\x11\x01\x05\x01\x00\x00\xff", 8);
    // The codes are signed 32-bit numbers, tested at both ends of their range. The lowest is
    // written as a subtraction because 2147483648 does not fit an int. In the entries, 70000 is
    // 0x11170, stored with its lowest byte first as 0x70 0x11 0x01.
    ASSERT_TRUE(db().execute(R"(INSERT INTO "Positions" VALUES (?, ?, ?, ?))",
                             {-1, 2147483647, -2147483647 - 1, entries}));

    EXPECT_EQ(db().scalar(R"(SELECT "Initial Position/Moves" FROM "Games" WHERE "GameID" = ?)", {*id})
                  ->toByteArray(),
              record);
    // typeof is SQLite's function. It shows that the record was stored as bytes and not as text
    // that happens to compare equal.
    if (!onServer()) {
        EXPECT_EQ(rows(db(), R"(SELECT typeof("Initial Position/Moves") FROM "Games")"), QStringList{"blob"});
    }
    std::optional<QSqlQuery> q =
        db().select(R"(SELECT "Position1to4", "Position5to8", "Position9to12", "Games" FROM "Positions")");
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), -1);
    EXPECT_EQ(q->value(1).toInt(), 2147483647);
    EXPECT_EQ(q->value(2).toInt(), -2147483647 - 1);
    EXPECT_EQ(q->value(3).toByteArray(), entries);
}

// One game for the games list: the reference texts it names (nullptr = the reference is Null)
// and the line the list shows for it (after "#" and the GameID).
struct ListedGame {
    // Names the test, so it must be unique among the cases and made of letters, digits or
    // underscores.
    const char* name;
    const char* black; // "Last" or "Last,First"; "" = the not-specified player
    const char* white;
    const char* result;
    // Year * 65536 + month * 256 + day, with 0 for a part that is not known. 130745088 is 1995 *
    // 65536 + 3 * 256, March 1995 without a day; 130744320 is the year 1995 alone. A negative
    // number stands for Null.
    int date;
    const char* event;
    const char* site;
    const char* line;
};

void PrintTo(const ListedGame& g, std::ostream* os)
{
    *os << g.name;
}

class GamesListTest : public test::LibraryTest, public ::testing::WithParamInterface<ListedGame> {
protected:
    // The value to store as a player's number. No name gives Null, an empty name gives the
    // template's player 1, and another name adds a player on each call without looking for an
    // existing one. A name without a comma leaves the first name Null.
    QVariant player(const char* name)
    {
        if (!name) return {};
        if (!*name) return 1;
        const QStringList parts = QString(name).split(',');
        return QVariant::fromValue(
            *db().insert(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES (?, ?))sql",
                         {parts[0], parts.size() > 1 ? QVariant(parts[1]) : QVariant()}));
    }
    // The number of the row with this text, added if there is none yet. An empty text therefore
    // finds the template's empty event or result instead of adding a second.
    QVariant reference(const char* table, const char* field, const char* text)
    {
        if (!text) return {};
        // The key is the table's name without its last letter, plus ID: "Results" gives
        // "ResultID". A table whose key is not formed this way cannot be used here.
        const QString keyField = QString(table).chopped(1) + "ID";
        if (std::optional<QVariant> found = db().scalar(
                QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(quotedName(keyField), quotedName(table), quotedName(field)),
                {text});
            found && !found->isNull())
            return *found;
        return QVariant::fromValue(*db().insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                                                    .arg(quotedName(table), quotedName(field)),
                                                {text}));
    }
};

TEST_P(GamesListTest, ShowsOneReadableLinePerGame)
{
    const ListedGame& g = GetParam();
    // Black goes into Player1 and White into Player2, and the line names them in that order.
    const std::optional<qint64> id = db().insert(
        R"(INSERT INTO "Games" ("Player1", "Player2", "Result", "Date", "Event", "Site", "Source") VALUES (?, ?, ?, ?, ?, ?, 0))",
        {player(g.black), player(g.white), reference("Results", "Result Description", g.result),
         g.date < 0 ? QVariant() : QVariant(g.date), reference("Events", "Event Description", g.event),
         reference("Sites", "Site Description", g.site)});
    ASSERT_TRUE(id) << db().lastError().toStdString();

    const std::optional<QVariant> line =
        db().scalar(R"(SELECT "Game" FROM "qryGamesList" WHERE "GameID" = ?)", {*id});
    ASSERT_TRUE(line) << db().lastError().toStdString();
    const QString text = line->toString();
    // The games list takes the number between the first "#" and the next space.
    ASSERT_TRUE(text.startsWith('#'));
    // For "#12 Smith v Jones" the first space is at 3, so two characters from position 1 are
    // taken, giving 12.
    EXPECT_EQ(text.mid(1, text.indexOf(' ') - 1).toLongLong(), *id);
    EXPECT_EQ(text.mid(text.indexOf(' ') + 1), QString(g.line));
}

// Parts that are empty or Null vanish from the line together with their comma, while a player
// never vanishes but reads "Not Specified". The cases with empty texts and with Null references
// must give the same line.
const ListedGame listedGames[] = {
    {"Complete", "Smith,John", "Jones,Bob", "1-0", 1995 * 65536 + 3 * 256 + 12, "English Open", "Leeds",
     "Smith,John v Jones,Bob, 1-0, 12 March 1995, English Open, Leeds"},
    {"MonthAndYear", "Smith,John", "Jones", "0-1", 130745088, nullptr, nullptr,
     "Smith,John v Jones, 0-1, March 1995"},
    {"YearOnly", "Smith", "Jones", "1/2-1/2", 130744320, nullptr, nullptr, "Smith v Jones, 1/2-1/2, 1995"},
    {"DecemberDay", "Smith", "Jones", nullptr, 2001 * 65536 + 12 * 256 + 31, nullptr, nullptr,
     "Smith v Jones, 31 December 2001"},
    {"NothingGiven", "", "", "", 0, "", nullptr, "Not Specified v Not Specified"},
    {"NullReferences", nullptr, nullptr, nullptr, -1, nullptr, nullptr, "Not Specified v Not Specified"},
    {"Apostrophes", "O'Neill,Sean", "D'Arcy", "1-0", 0, "Masters' Cup", "St. John's",
     "O'Neill,Sean v D'Arcy, 1-0, Masters' Cup, St. John's"},
};

INSTANTIATE_TEST_SUITE_P(Lines, GamesListTest, ::testing::ValuesIn(listedGames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TemplateTest, GamesListSortColumnsAreNeverNull)
{
    // A game with nothing but its source, so the references are Null.
    ASSERT_TRUE(db().insert(R"(INSERT INTO "Games" ("Source") VALUES (0))"));
    // In SQL, joining a Null to a text gives Null, so a Null in either name column would show as
    // <null>. Six empty cells and the Null date make six bars.
    EXPECT_EQ(rows(db(), R"(SELECT "l1" || "f1", "l2" || "f2", "r", "e", "s", "o", "Date" FROM "qryGamesList")"),
              QStringList{"||||||<null>"});
}

TEST_F(TemplateTest, ReferenceListsReadWithoutRegardToCase)
{
    for (const char* last : {"de Vries", "Dam", "Adams"})
        ASSERT_TRUE(db().insert(
            R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES (?, 'Jan'))sql", {last}));
    // The same last name with an empty first name: it is listed as "Dam" without a comma, ahead of
    // "Dam,Jan".
    ASSERT_TRUE(
        db().insert(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Dam', ''))sql"));
    EXPECT_EQ(rows(db(), R"(SELECT "Player" FROM "qryPlayers")"),
              (QStringList{"<Not Specified>", "Adams,Jan", "Dam", "Dam,Jan", "de Vries,Jan"}));

    const QStringList markers = rows(db(), R"(SELECT "Marker" FROM "qryMarkers")");
    ASSERT_GE(markers.size(), 3);
    // A marker's characters stand in the first two places of its line. A sign of one character
    // leaves a second place to trim, and the "no marker" entry leaves both blank.
    EXPECT_EQ(markers[1].left(2).trimmed(), "!");
    EXPECT_EQ(markers[2].left(2).trimmed(), "!!");
    EXPECT_TRUE(markers[0].left(2).trimmed().isEmpty());
}

} // namespace
} // namespace cb
