/*
 * Tests the tables of events, sites, results, players and markers that games refer to: storing and
 * changing rows, telling whether a row is in use or a duplicate, and the sorted lists for the
 * dialogs. Each test works through one ReferenceData on the library database of LibraryTest and
 * fills it with the fixture's helpers; games and move markers go in by plain SQL. The in-use and
 * duplicate checks run from tables of cases. Several expectations also count on rows the tests do
 * not add, such as the results with keys 2 to 4.
 */
#include "referencedata.h"

#include "database.h"
#include "librarytest.h"

#include <QSqlQueryModel>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace cb {
namespace {

using test::LibraryTest;

class ReferenceDataTest : public LibraryTest {
protected:
    // Returns the new row's key. A failure is reported with the error text but does not stop the
    // test, which goes on with -1.
    qint64 add(ReferenceTable table, const QVariantList& values)
    {
        const std::optional<qint64> key = refs.addRow(table, values);
        EXPECT_TRUE(key) << refs.lastError().toStdString();
        return key.value_or(-1);
    }
    // Stores a game with a single column set. A column name cannot be bound to a placeholder, so
    // it is quoted into the statement, while the value is bound. A failed insert gives -1 without
    // a report of its own.
    qint64 addGame(const QString& column, const QVariant& value)
    {
        return db()
            .insert(
                QStringLiteral(R"sql(INSERT INTO "Games" (%1) VALUES (?))sql").arg(quotedName(column)),
                {value})
            .value_or(-1);
    }
    void addMoveMarker(qint64 game, int number, const QString& characters)
    {
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(db().execute(
            R"sql(INSERT INTO "Move Qualities" ("GameID", "Number", "Quality") VALUES (?, ?, ?))sql",
            {game, number, characters}));
    }

    // Initialised while the fixture is constructed, before SetUp runs, so db() must already give a
    // usable reference then.
    ReferenceData refs{db()};
};

// ---- In use --------------------------------------------------------------------------------

struct InUseCase {
    // Becomes part of the test's name once the generator below has replaced the characters not
    // allowed there.
    const char* name;
    ReferenceTable table;
    QVariantList row;
    const char* gameColumn; // the Games column that names the row; nullptr for markers
};

class InUseTest : public ReferenceDataTest, public ::testing::WithParamInterface<InUseCase> {};

// Follows two rows of one table, of which a game names only the first, through the in-use check
// and then through deletion.
TEST_P(InUseTest, RowIsInUseOnlyWhileAGameNamesIt)
{
    const InUseCase& c = GetParam();
    const qint64 key = add(c.table, c.row);
    // No game names this row. It shows that the check goes by the row asked about, not by whether
    // games use the table at all.
    const qint64 other = add(c.table, {QStringLiteral("another")});
    EXPECT_EQ(refs.isInUse(c.table, key), false);

    if (c.gameColumn) {
        addGame(c.gameColumn, key);
    } else {
        // A move holds the marker's characters, not its key, so the row's first value is what
        // links the two.
        addMoveMarker(addGame("Event", 1), 3, c.row.first().toString());
    }
    EXPECT_EQ(refs.isInUse(c.table, key), true);
    EXPECT_EQ(refs.isInUse(c.table, other), false);

    // A delete asked for before the game was stored (the list window asks first) leaves the row
    // a game uses, and takes the unused one; a row already gone counts as deleted.
    EXPECT_FALSE(refs.deleteRow(c.table, key));
    EXPECT_FALSE(refs.lastError().isEmpty());
    // readRow gives an empty list for a row that is gone, so a list with values shows that the
    // refused delete left the row in place.
    EXPECT_FALSE(refs.readRow(c.table, key)->isEmpty());
    EXPECT_TRUE(refs.deleteRow(c.table, other)) << refs.lastError().toStdString();
    EXPECT_TRUE(refs.readRow(c.table, other)->isEmpty());
    EXPECT_TRUE(refs.deleteRow(c.table, other)) << refs.lastError().toStdString();
}

// Players appear twice because a game can name one in either of two columns; a check that looked
// at "Player1" alone would pass the first case and fail the second.
INSTANTIATE_TEST_SUITE_P(
    Tables, InUseTest,
    ::testing::Values(InUseCase{"event", ReferenceTable::Events, {"O'Neill Cup"}, "Event"},
                      InUseCase{"site", ReferenceTable::Sites, {"Leeds"}, "Site"},
                      InUseCase{"result", ReferenceTable::Results, {"2-0", 2}, "Result"},
                      InUseCase{"player as Black", ReferenceTable::Players, {"Smith", "John"}, "Player1"},
                      InUseCase{"player as White", ReferenceTable::Players, {"Smith", "John"}, "Player2"},
                      InUseCase{
                          "marker by its characters", ReferenceTable::Markers, {"+", "Only move"}, nullptr}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Test names may hold only letters, digits and underscores: "player as Black" becomes
        // "player_as_Black". The cast is needed because isalnum is undefined for a negative char.
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// Use is decided by the characters a marker has now, so changing "+" to "++" frees it although a
// move still holds "+".
TEST_F(ReferenceDataTest, MarkerFollowsItsCurrentCharacters)
{
    const qint64 marker = add(ReferenceTable::Markers, {"+", "Only move"});
    addMoveMarker(addGame("Event", 1), 1, "+");
    ASSERT_EQ(refs.isInUse(ReferenceTable::Markers, marker), true);

    // The moves keep the old characters; the marker no longer matches them.
    ASSERT_TRUE(refs.updateRow(ReferenceTable::Markers, marker, {"++", "Only move"}));
    EXPECT_EQ(refs.isInUse(ReferenceTable::Markers, marker), false);
    // Shows that the move's row is still there unchanged, so the marker is free because the
    // characters differ, not because the row was lost.
    EXPECT_EQ(db().scalar(R"sql(SELECT count(*) FROM "Move Qualities" WHERE "Quality" = '+')sql"),
              QVariant(1));
}

// A move with an empty quality must not count as a use of a marker whose characters are NULL.
TEST_F(ReferenceDataTest, MarkerWithoutCharactersIsNotInUse)
{
    addMoveMarker(addGame("Event", 1), 1, "");
    const std::optional<std::vector<MarkerRow>> rows = refs.markers();
    ASSERT_TRUE(rows && !rows->empty());
    // Fatal because the test proves nothing with another kind of row; isNull rather than isEmpty,
    // as an empty string would pass the latter too.
    ASSERT_TRUE(rows->front().characters.isNull());
    EXPECT_EQ(refs.isInUse(ReferenceTable::Markers, rows->front().key), false);
}

// ---- Duplicates ----------------------------------------------------------------------------

struct DuplicateCase {
    const char* name;
    ReferenceTable table;
    QVariantList existing;
    QVariantList typed;
    bool editingExisting; // typed replaces the existing row itself, else a new row
    bool duplicate;
};

class DuplicateTest : public ReferenceDataTest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(DuplicateTest, SameUniqueValueInAnotherRow)
{
    const DuplicateCase& c = GetParam();
    const qint64 existing = add(c.table, c.existing);
    // With -1, as for a new row, the existing row counts as another one; with the existing row's
    // own key it is exempt, so saving a row under its old name is no duplicate.
    EXPECT_EQ(refs.isDuplicate(c.table, c.typed, c.editingExisting ? existing : -1), c.duplicate);
}

// A string variant without a value, bound as NULL, as opposed to the empty string "".
const QVariant Null = QVariant(QMetaType(QMetaType::QString));

// Results and markers compare by their first value alone: "2-0" with 2 and "2-0" with 4 clash.
// Players compare by last and first name, with NULL and "" taken as the same first name. In
// player_same_name_other_country the typed row replaces the existing one, so its false comes from
// the exempt key and tells nothing about how the country counts.
INSTANTIATE_TEST_SUITE_P(
    Tables, DuplicateTest,
    ::testing::Values(
        DuplicateCase{
            "event_with_apostrophe", ReferenceTable::Events, {"O'Neill Cup"}, {"O'Neill Cup"}, false, true},
        DuplicateCase{"event_letter_case_counts",
                      ReferenceTable::Events,
                      {"O'Neill Cup"},
                      {"O'neill Cup"},
                      false,
                      false},
        DuplicateCase{"event_keeps_its_own_name",
                      ReferenceTable::Events,
                      {"O'Neill Cup"},
                      {"O'Neill Cup", "x"},
                      true,
                      false},
        DuplicateCase{"site", ReferenceTable::Sites, {"King's Lynn"}, {"King's Lynn"}, false, true},
        DuplicateCase{"result", ReferenceTable::Results, {"2-0", 2}, {"2-0", 4}, false, true},
        DuplicateCase{"marker", ReferenceTable::Markers, {"+", "a"}, {"+", "b"}, false, true},
        DuplicateCase{"player_same_names",
                      ReferenceTable::Players,
                      {"O'Neill", "Pat"},
                      {"O'Neill", "Pat"},
                      false,
                      true},
        DuplicateCase{"player_empty_first_matches_null",
                      ReferenceTable::Players,
                      {"Smith", Null},
                      {"Smith", ""},
                      false,
                      true},
        DuplicateCase{"player_null_first_matches_empty",
                      ReferenceTable::Players,
                      {"Smith", ""},
                      {"Smith", Null},
                      false,
                      true},
        DuplicateCase{"player_other_first_names",
                      ReferenceTable::Players,
                      {"Smith", Null},
                      {"Smith", "John"},
                      false,
                      false},
        DuplicateCase{"player_same_name_other_country",
                      ReferenceTable::Players,
                      {"Smith", "John", "England"},
                      {"Smith", "John", "Scotland"},
                      true,
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

// The exemption covers only the row being edited: Jones may keep her name and gain a country, but
// taking the name of Smith's row is a duplicate.
TEST_F(ReferenceDataTest, RenamingToAnotherRowsNameIsADuplicate)
{
    add(ReferenceTable::Players, {"Smith", "John"});
    const qint64 jones = add(ReferenceTable::Players, {"Jones", "Ann"});
    EXPECT_EQ(refs.isDuplicate(ReferenceTable::Players, {"Smith", "John"}, jones), true);
    EXPECT_EQ(refs.isDuplicate(ReferenceTable::Players, {"Jones", "Ann", "Wales"}, jones), false);
}

// ---- Rows ----------------------------------------------------------------------------------

TEST_F(ReferenceDataTest, RowsRoundTripExactly)
{
    struct Row {
        ReferenceTable table;
        QVariantList values;
    };
    // Apostrophes, an accented letter and a CRLF would show up quoting, encoding or line-end
    // damage. Each row must give a value for every column readRow returns, or the size check below
    // fails.
    const Row rows[] = {
        {ReferenceTable::Events, {"O'Neill Cup", "First held in '98"}},
        {ReferenceTable::Markers, {"'!", "Quote 'mark'"}},
        {ReferenceTable::Players, {"O'Neill", "Pat", "Éire", "1 May 1950", "Two\r\nlines", "photos/pat.png"}},
        {ReferenceTable::Results, {"Black wins on time", 2}},
        {ReferenceTable::Sites, {"King's Lynn"}},
    };
    for (const Row& row : rows) {
        // Names the table in a failure message, since one loop covers them all.
        SCOPED_TRACE(ReferenceData::tableName(row.table).toStdString());
        const qint64 key = add(row.table, row.values);
        const std::optional<QVariantList> read = refs.readRow(row.table, key);
        ASSERT_TRUE(read);
        // Fatal, so that at(i) below cannot run past the end of a shorter list.
        ASSERT_EQ(read->size(), row.values.size());
        for (int i = 0; i < row.values.size(); ++i)
            EXPECT_EQ(read->at(i).toString(), row.values[i].toString());
    }
}

// The caller passes no category, yet the stored row must have 1. isFixedResult is static and
// judges by the key alone.
TEST_F(ReferenceDataTest, AddedResultIsCategoryOne)
{
    const qint64 key = add(ReferenceTable::Results, {"2-0", 2});
    EXPECT_EQ(db().scalar(R"sql(SELECT "Category" FROM "Results" WHERE "ResultID" = ?)sql", {key}),
              QVariant(1));
    EXPECT_FALSE(ReferenceData::isFixedResult(key));
    EXPECT_TRUE(ReferenceData::isFixedResult(4));
}

// The second row is the control: an update or delete that missed its key condition would change
// York as well.
TEST_F(ReferenceDataTest, UpdateAndDeleteTouchOnlyTheirRow)
{
    const qint64 a = add(ReferenceTable::Sites, {"Leeds"});
    const qint64 b = add(ReferenceTable::Sites, {"York"});
    ASSERT_TRUE(refs.updateRow(ReferenceTable::Sites, a, {"O'Hare"}));
    // value(0) gives an invalid variant when the list is empty, so a missing row fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(refs.readRow(ReferenceTable::Sites, a)->value(0).toString(), "O'Hare");
    EXPECT_EQ(refs.readRow(ReferenceTable::Sites, b)->value(0).toString(), "York");

    ASSERT_TRUE(refs.deleteRow(ReferenceTable::Sites, a));
    EXPECT_TRUE(refs.readRow(ReferenceTable::Sites, a)->isEmpty());
    EXPECT_FALSE(refs.readRow(ReferenceTable::Sites, b)->isEmpty());
}

// In SQL an UPDATE that matches no row is no error, so updateRow has to notice this case itself
// and set an error text.
TEST_F(ReferenceDataTest, UpdatingAVanishedRowFails)
{
    const qint64 a = add(ReferenceTable::Sites, {"Leeds"});
    ASSERT_TRUE(refs.deleteRow(ReferenceTable::Sites, a));
    EXPECT_FALSE(refs.updateRow(ReferenceTable::Sites, a, {"York"}));
    EXPECT_FALSE(refs.lastError().isEmpty());
    // No row may be put in instead of the vanished one; the count of 0 also relies on the library
    // having no sites of its own.
    EXPECT_EQ(db().scalar(R"sql(SELECT count(*) FROM "Sites")sql"), QVariant(0));
}

// ---- Lists ---------------------------------------------------------------------------------

QStringList column(QSqlQueryModel& model, int c)
{
    while (model.canFetchMore()) model.fetchMore();
    // Needs the fetching above: QSqlQueryModel may load a result in portions, and rowCount covers
    // only the rows loaded so far.
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.record(r).value(c).toString();
    return out;
}

TEST_F(ReferenceDataTest, ChoiceListsOfTheInformationDialog)
{
    add(ReferenceTable::Events, {"zonal"});
    add(ReferenceTable::Events, {"Open"});
    add(ReferenceTable::Events, {"British"});
    EXPECT_EQ(refs.eventChoices(), QStringList({"British", "Open", "zonal"}));

    add(ReferenceTable::Sites, {"York"});
    add(ReferenceTable::Sites, {""});
    add(ReferenceTable::Sites, {"leeds"});
    // Byte order would put "York" before "leeds", so this shows that letter case is ignored. The
    // empty name is kept and comes first.
    EXPECT_EQ(refs.siteChoices(), QStringList({"", "leeds", "York"}));

    const qint64 smith = add(ReferenceTable::Players, {"Smith", "John"});
    const qint64 jones = add(ReferenceTable::Players, {"jones", ""});
    const qint64 brown = add(ReferenceTable::Players, {"Brown", Null});
    // The names are joined by a comma without a space, and a first name that is "" or NULL leaves
    // no comma behind.
    const std::vector<ReferenceChoice> players{{"Brown", brown}, {"jones", jones}, {"Smith,John", smith}};
    // The "<Not Specified>" player, which the list window does show, is not among the choices.
    EXPECT_EQ(refs.playerChoices(), players);

    add(ReferenceTable::Results, {"*", 0});
    add(ReferenceTable::Results, {"Abandoned", 3});
    // The added "*" is left out, while "Abandoned" follows the three results that were there
    // before.
    EXPECT_EQ(refs.resultChoices(), QStringList({"0-1", "1-0", "1/2-1/2", "Abandoned"}));

    // The same three results in the order of their keys, 2, 3, 4; the added ones do not appear.
    const std::vector<ReferenceChoice> scores{{"1-0", 2}, {"1/2-1/2", 3}, {"0-1", 4}};
    EXPECT_EQ(refs.scoreChoices(), scores);
}

// Digits at the end compare as a number: as text "10" would come before "2", since '1' is less
// than '2'. The mixed letter case checks that both rules hold together.
TEST_F(ReferenceDataTest, ChoiceNamesEndingInNumbersComeInNaturalOrder)
{
    add(ReferenceTable::Events, {"Club game 10"});
    add(ReferenceTable::Events, {"club game 2"});
    add(ReferenceTable::Events, {"Club game 1"});
    EXPECT_EQ(refs.eventChoices(), QStringList({"Club game 1", "club game 2", "Club game 10"}));

    add(ReferenceTable::Sites, {"Board 12"});
    add(ReferenceTable::Sites, {"Board 3"});
    EXPECT_EQ(refs.siteChoices(), QStringList({"Board 3", "Board 12"}));

    // Added in the reverse of the expected order, so a list sorted by key would fail.
    const qint64 ten = add(ReferenceTable::Players, {"Player 10", Null});
    const qint64 nine = add(ReferenceTable::Players, {"player 9", Null});
    const std::vector<ReferenceChoice> players{{"player 9", nine}, {"Player 10", ten}};
    EXPECT_EQ(refs.playerChoices(), players);

    // Results: the fundamental ones first, then the others in natural order.
    add(ReferenceTable::Results, {"Adjourned 10", 3});
    add(ReferenceTable::Results, {"Adjourned 9", 3});
    EXPECT_EQ(refs.resultChoices(), QStringList({"0-1", "1-0", "1/2-1/2", "Adjourned 9", "Adjourned 10"}));
}

TEST_F(ReferenceDataTest, ListWindowRowsInReadingOrder)
{
    add(ReferenceTable::Players, {"smith", "ann"});
    add(ReferenceTable::Players, {"Adams", Null});
    add(ReferenceTable::Players, {"Smith", "Bob"});
    QSqlQueryModel players;
    ASSERT_TRUE(refs.loadList(ReferenceTable::Players, players)) << refs.lastError().toStdString();
    // Ordered by last name, then first name, without regard to case: ann comes before Bob although
    // "smith" sorts after "Smith" in byte order.
    EXPECT_EQ(column(players, 0), QStringList({"<Not Specified>", "Adams", "smith,ann", "Smith,Bob"}));
    // After the text and the key, the values the window sorts by: last and first names.
    EXPECT_EQ(column(players, 2), QStringList({"", "Adams", "smith", "Smith"}));
    EXPECT_EQ(column(players, 3), QStringList({"", "", "ann", "Bob"}));

    add(ReferenceTable::Markers, {"A", "first added"});
    QSqlQueryModel markers;
    ASSERT_TRUE(refs.loadList(ReferenceTable::Markers, markers));
    const QStringList lines = column(markers, 0);
    // Fatal, because first() and last() need a list that is not empty.
    ASSERT_FALSE(lines.isEmpty());
    // The first two characters of a line are read as the marker's own: blank for the first row,
    // "A" for the one just added, which comes last.
    EXPECT_EQ(lines.first().left(2).trimmed(), "");
    EXPECT_EQ(lines.last().left(2).trimmed(), "A");
    EXPECT_EQ(markers.record(0).fieldName(1), "MarkerID");
    // Markers keep their stored order: they carry no values to sort by.
    EXPECT_EQ(markers.columnCount(), 2);
}

} // namespace
} // namespace cb
