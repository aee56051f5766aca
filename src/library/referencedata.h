#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

class QSqlQueryModel;

namespace cb {

class Database;

// The five reference tables that games and moves point to.
enum class ReferenceTable { Events, Markers, Players, Results, Sites };

// One line of a choice list: the text shown and the key of its row.
struct ReferenceChoice {
    QString text;
    qint64 key = 0;
    bool operator==(const ReferenceChoice&) const = default;
};

// A row of the Markers table. characters is Null for a row without characters (the template's
// no-marker row).
struct MarkerRow {
    qint64 key = 0;
    QVariant characters;
    QString description;
};

// Everything the reference windows, their record editors and the game information dialog read
// from and write to the reference tables. Every statement binds its values, so texts with
// apostrophes (O'Neill Cup) are stored and compared exactly as typed.
//
// A row's editable fields travel in a fixed order, the order the record editors hand them back
// in the record buffer (slot 1 on):
//   Events   "Event Description", "Comments"
//   Markers  "Marker Characters", "Marker Description"
//   Players  "Last Name", "First Name(s)", "Country", "Date of Birth", "Comments", "Photo"
//   Results  "Result Description", "Result Score" (the ResultID of a fundamental result)
//   Sites    "Site Description"
//
// Failures of the engine come back as nothing (or false); lastError() then holds its message.
class ReferenceData {
public:
    // The results with these keys (the not-given result and 1-0, 1/2-1/2, 0-1) are fixed rows of
    // every library: they can be neither edited nor deleted.
    static constexpr qint64 LastFixedResult = 4;
    static bool isFixedResult(qint64 key) { return key <= LastFixedResult; }

    // db is not owned and must outlive the object.
    explicit ReferenceData(Database& db) : m_db(db) {}

    static QString tableName(ReferenceTable table);
    static QString keyField(ReferenceTable table);
    // The editable fields in hand-over order (above).
    static const QStringList& fields(ReferenceTable table);

    // ---- List windows --------------------------------------------------------------------
    // The stored query a list window shows, and its display column ("Event", "Marker",
    // "Player", "Result", "Site"); the key column is keyField().
    static QString listView(ReferenceTable table);
    static QString displayColumn(ReferenceTable table);
    // Fills model with all of the list window's rows: the display column and the key, in the
    // statement's order (markers in stored order, results fundamental ones first), and after
    // them the values the window sorts the rows by in natural order (naturalorder.h): none for
    // markers, the category and description for results, the last and first names for
    // players, the description for events and sites.
    bool loadList(ReferenceTable table, QSqlQueryModel& model);

    // ---- Rows ----------------------------------------------------------------------------
    // The editable fields of the row with that key; an empty list when there is no such row.
    std::optional<QVariantList> readRow(ReferenceTable table, qint64 key);
    // Adds a row with the fields given in hand-over order (an added result is also given
    // Category 1, as added by the user) and returns its key.
    std::optional<qint64> addRow(ReferenceTable table, const QVariantList& values);
    // Writes the fields of the row with that key. False when the engine failed, or when the row
    // no longer exists (lastError() then says so).
    bool updateRow(ReferenceTable table, qint64 key, const QVariantList& values);
    // Deletes the row unless it is in use (isInUse()), checked as it is deleted; false when the
    // engine failed or a game uses the row (lastError() then says so). A row that no longer
    // exists counts as deleted.
    bool deleteRow(ReferenceTable table, qint64 key);

    // True when the row is used in one or more games: an event, site or result named by a
    // game, a player who is Black or White in a game, a marker whose characters are among the
    // move markers of stored games (markers are stored by their characters, not their key).
    std::optional<bool> isInUse(ReferenceTable table, qint64 key);
    // True for a row that stands for information not given, which the program finds by its
    // place rather than by a game pointing at it: the not-specified player (the one whose last
    // name is empty) and the first marker in stored order (line 0 of the annotation dialog, a
    // move without marker). Deleting either would make another row take its meaning.
    std::optional<bool> standsForNothingGiven(ReferenceTable table, qint64 key);

    // True when another row has the same unique value as values (in hand-over order): the same
    // description, or for markers the same characters, or for players the same last name and
    // first names, where Null first names count as empty ones. The row with key ownKey (-1 for
    // a new row) does not count, so a row may keep its own name.
    std::optional<bool> isDuplicate(ReferenceTable table, const QVariantList& values, qint64 ownKey);

    // ---- Choice lists of the game information dialog ------------------------------------
    // The names come in natural order (naturalorder.h), the fundamental results in key order.
    // Event descriptions, without the not-given (empty) one.
    std::optional<QStringList> eventChoices();
    // Site descriptions, including an empty one.
    std::optional<QStringList> siteChoices();
    // Every player but the not-specified one (empty last name), named "Last,First" or "Last".
    std::optional<std::vector<ReferenceChoice>> playerChoices();
    // Result descriptions but the empty one and "*", the fundamental results first.
    std::optional<QStringList> resultChoices();
    // The fundamental results that give every result its meaning (qryResultsScore).
    std::optional<std::vector<ReferenceChoice>> scoreChoices();

    // ---- Others --------------------------------------------------------------------------
    // The Markers table in stored order; its first row stands for a move without marker.
    std::optional<std::vector<MarkerRow>> markers();
    // The engine's message of the last failure, or why an update found no row.
    const QString& lastError() const { return m_error; }

private:
    bool failed();
    // The order of a choice list: the statement's, or the natural order of the names
    // (naturalorder.h) with the statement's as the tie-break.
    enum class Order { Statement, Natural };
    // The texts of column 0 of each row. Natural order sorts by the columns after it, or by the
    // text itself when there are none.
    std::optional<QStringList> texts(const QString& sql, Order order);
    // The texts of column 0 and, when keyed, the keys of column 1; natural order sorts by the
    // columns after them, or by the text when there are none.
    std::optional<std::vector<ReferenceChoice>> choices(const QString& sql, Order order, bool keyed = true);

    Database& m_db;
    QString m_error;
};

} // namespace cb
