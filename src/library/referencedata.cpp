/*
 * Reads and edits the five reference tables through one set of methods, with what differs between
 * the tables kept in a static description each. The list, row, edit and check methods look up that
 * description, compose their SQL from it and run it through m_db. The choice methods and markers()
 * carry SQL of their own instead, and the choices share one reader that can put them in natural
 * order. On a failure a method returns false or an empty optional and leaves the message in
 * m_error, which a later success does not clear, so it is to be read only after a failed call.
 */
#include "referencedata.h"

#include "database.h"
#include "naturalorder.h"
#include "sharedrows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace cb {
namespace {

// What tells the five tables apart. The in-use statement takes the row's key once for every
// "?"; the duplicate condition takes the first `uniqueFields` hand-over values as texts.
struct TableInfo {
    // Table, key, view, display and field names stand here unquoted, and q() quotes them where a
    // statement is composed. The order, condition and in-use texts are finished SQL and go in as
    // they are.
    const char* table;
    const char* key;
    // This order is a contract: readRow() returns its values in it, addRow() and updateRow() take
    // theirs in it, and the fields of the duplicate condition must come first.
    QStringList fields;
    const char* view;
    const char* display;
    const char* listOrder;
    // The columns of the view the list window sorts its rows by in natural order (empty: the
    // statement's order alone).
    const char* sortBy;
    const char* inUse;
    // Must equal the number of "?" in inUse, since the key is bound exactly this many times.
    int inUseKeys;
    const char* uniqueCondition;
    // Must equal the number of "?" in uniqueCondition, whose columns must follow the order of the
    // first fields.
    int uniqueFields;
};

// The descriptions are built on the first call and live until the program ends, so the references
// handed out stay valid. That is what lets fields() return a reference into one.
const TableInfo& info(ReferenceTable table)
{
    static const TableInfo events{
        "Events",
        "EventID",
        {"Event Description", "Comments"},
        "qryEvents",
        "Event",
        R"sql(lower(COALESCE("Event Description", '')), "Event Description", "EventID")sql",
        R"sql(COALESCE("Event Description", ''))sql",
        R"sql(SELECT 1 FROM "Games" WHERE "Event" = ? LIMIT 1)sql",
        1,
        R"sql("Event Description" = ?)sql",
        1};
    // Moves carry their marker by its characters, so a marker is in use while any move marker
    // has the characters the row holds now.
    static const TableInfo markers{"Markers",
                                   "MarkerID",
                                   {"Marker Characters", "Marker Description"},
                                   "qryMarkers",
                                   "Marker",
                                   R"sql("MarkerID")sql",
                                   "",
                                   R"sql(SELECT 1 FROM "Move Qualities" WHERE "Quality" =
               (SELECT "Marker Characters" FROM "Markers" WHERE "MarkerID" = ?) LIMIT 1)sql",
                                   1,
                                   R"sql("Marker Characters" = ?)sql",
                                   1};
    // A game names a player in either of two columns, hence two keys for the in-use statement. Two
    // names make a player unique, and COALESCE lets a row whose first name is Null match an empty
    // text.
    static const TableInfo players{
        "Players",
        "PlayerID",
        {"Last Name", "First Name(s)", "Country", "Date of Birth", "Comments", "Photo"},
        "qryPlayers",
        "Player",
        R"sql(lower("Last Name"), lower(COALESCE("First Name(s)", '')), "Last Name", "First Name(s)", "PlayerID")sql",
        R"sql("Last Name", COALESCE("First Name(s)", ''))sql",
        R"sql(SELECT 1 FROM "Games" WHERE "Player1" = ? OR "Player2" = ? LIMIT 1)sql",
        2,
        R"sql("Last Name" = ? AND COALESCE("First Name(s)", '') = ?)sql",
        2};
    // "Category" leads the order but is not among the fields, so an edit leaves it as it is, and
    // addRow() has to supply it.
    static const TableInfo results{
        "Results",
        "ResultID",
        {"Result Description", "Result Score"},
        "qryResults",
        "Result",
        R"sql("Category", lower(COALESCE("Result Description", '')), "Result Description", "ResultID")sql",
        R"sql("Category", COALESCE("Result Description", ''))sql",
        R"sql(SELECT 1 FROM "Games" WHERE "Result" = ? LIMIT 1)sql",
        1,
        R"sql("Result Description" = ?)sql",
        1};
    static const TableInfo sites{
        "Sites",
        "SiteID",
        {"Site Description"},
        "qrySites",
        "Site",
        R"sql(lower(COALESCE("Site Description", '')), "Site Description", "SiteID")sql",
        R"sql(COALESCE("Site Description", ''))sql",
        R"sql(SELECT 1 FROM "Games" WHERE "Site" = ? LIMIT 1)sql",
        1,
        R"sql("Site Description" = ?)sql",
        1};

    // Without a default label a compiler can warn when a new table has no case. Sites leaves the
    // switch so that the function ends in a return for every value.
    switch (table) {
    case ReferenceTable::Events:
        return events;
    case ReferenceTable::Markers:
        return markers;
    case ReferenceTable::Players:
        return players;
    case ReferenceTable::Results:
        return results;
    case ReferenceTable::Sites:
        break;
    }
    return sites;
}

QString q(const QString& name)
{
    return quotedName(name);
}

QString fieldList(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields) quoted << q(f);
    return quoted.join(QStringLiteral(", "));
}

// "Last,First", or "Last" alone without first names (as playerName() of playernames.h).
const char* const PlayerNameSql =
    R"sql(CASE WHEN COALESCE("First Name(s)", '') = '' THEN "Last Name"
            ELSE "Last Name" || ',' || "First Name(s)" END)sql";

} // namespace

QString ReferenceData::tableName(ReferenceTable table)
{
    return QString::fromLatin1(info(table).table);
}

QString ReferenceData::keyField(ReferenceTable table)
{
    return QString::fromLatin1(info(table).key);
}

const QStringList& ReferenceData::fields(ReferenceTable table)
{
    return info(table).fields;
}

QString ReferenceData::listView(ReferenceTable table)
{
    return QString::fromLatin1(info(table).view);
}

QString ReferenceData::displayColumn(ReferenceTable table)
{
    return QString::fromLatin1(info(table).display);
}

// Always false, so that a bool method can end with "return failed();". Methods returning an
// optional call it for the message alone and then return nullopt.
bool ReferenceData::failed()
{
    m_error = m_db.lastError();
    return false;
}

bool ReferenceData::loadList(ReferenceTable table, QSqlQueryModel& model)
{
    const TableInfo& t = info(table);
    // The sort columns follow the display and key columns. For Players the result is name,
    // PlayerID, last name, first name, while for Markers, whose text is empty, it stops after the
    // key.
    const QString sortBy = *t.sortBy ? QStringLiteral(", ") + QLatin1String(t.sortBy) : QString();
    const QString sql = QStringLiteral("SELECT %1, %2%5 FROM %3 ORDER BY %4")
                            .arg(q(t.display), q(t.key), q(t.view), QLatin1String(t.listOrder), sortBy);
    // Prepared and run in two steps, because Qt wants the scrolling mode set before the statement
    // executes.
    std::optional<QSqlQuery> query = m_db.prepare(sql);
    if (!query) return failed();
    // The model scrolls back and forth over its rows.
    query->setForwardOnly(false);
    if (!m_db.run(*query)) return failed();
    model.setQuery(std::move(*query));
    // Reading every row finishes the statement, so the window leaves no read in progress on
    // the shared connection (which would stop a compact) while it stays open.
    while (model.canFetchMore()) model.fetchMore();
    // A fetch that fails is reported by the model, not by the call on m_db that ran the statement,
    // so the message is taken from there.
    if (model.lastError().isValid()) {
        m_error = model.lastError().text();
        return false;
    }
    return true;
}

// Three outcomes: nullopt when the statement failed, an empty list when no row has the key,
// otherwise one value for each field.
std::optional<QVariantList> ReferenceData::readRow(ReferenceTable table, qint64 key)
{
    const TableInfo& t = info(table);
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(fieldList(t.fields), q(t.table), q(t.key));
    std::optional<QSqlQuery> query = m_db.select(sql, {key});
    if (!query) {
        failed();
        return std::nullopt;
    }
    QVariantList values;
    if (query->next())
        for (int i = 0; i < t.fields.size(); ++i) values << query->value(i);
    return values;
}

std::optional<qint64> ReferenceData::addRow(ReferenceTable table, const QVariantList& values)
{
    const TableInfo& t = info(table);
    QStringList fields = t.fields;
    // Surplus values are cut off and missing ones become null texts, so that names and values pair
    // up one to one.
    QVariantList bound = values.mid(0, fields.size());
    while (bound.size() < fields.size()) bound << QString();
    // Added only after the padding, so that the value lands beside its name: Results then has
    // three fields and three values, the last being Category with 1.
    if (table == ReferenceTable::Results) {
        fields << QStringLiteral("Category");
        bound << 1;
    }
    // The editor has found no row of this name; should another program add one meanwhile, the
    // addition finds it under the lock every program's additions take, and adds nothing.
    QVariantList unique;
    // The condition needs '' where the row itself may get a null text. A player handed over with a
    // last name only is stored with the null text but looked up with an empty first name.
    for (int i = 0; i < t.uniqueFields; ++i) {
        const QString text = bound.value(i).toString();
        unique << (text.isNull() ? QStringLiteral("") : text);
    }
    // No value means the statement failed, a null value that the condition matched a row already
    // there, and anything else is the new row's key.
    const std::optional<QVariant> key = SharedRows(m_db).addUnless(
        {QLatin1String(t.table), QLatin1String(t.key), QLatin1String(t.uniqueCondition), unique, fields, bound});
    if (!key) {
        failed();
        return std::nullopt;
    }
    if (key->isNull()) {
        m_error = QStringLiteral("Another program has just added a row of this name; nothing was added.");
        return std::nullopt;
    }
    return key->toLongLong();
}

// Every field is written, not just the changed ones: a value missing at the end of the list
// overwrites its column with a null text.
bool ReferenceData::updateRow(ReferenceTable table, qint64 key, const QVariantList& values)
{
    const TableInfo& t = info(table);
    QStringList sets;
    for (const QString& f : t.fields) sets << q(f) + QStringLiteral(" = ?");
    QVariantList bound = values.mid(0, t.fields.size());
    while (bound.size() < t.fields.size()) bound << QString();
    // The key comes last because its "?" stands in the WHERE clause, after those of the SET list.
    bound << key;
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(q(t.table), sets.join(", "), q(t.key));
    std::optional<QSqlQuery> query = m_db.select(sql, bound);
    if (!query) return failed();
    // An update that matches no row is no engine error, so a row deleted in the meantime shows
    // only in this count.
    if (query->numRowsAffected() == 0) {
        m_error = QStringLiteral("The row no longer exists.");
        return false;
    }
    return true;
}

bool ReferenceData::deleteRow(ReferenceTable table, qint64 key)
{
    // The row goes only while no game uses it, in the one statement that deletes it: a game
    // another program stored after the list window asked keeps its player, event or marker.
    const TableInfo& t = info(table);
    QVariantList bound{key};
    // One key picks the row and the others fill the in-use statement. For Players the key is bound
    // three times, once for PlayerID and once for each player column of a game.
    bound += QVariantList(t.inUseKeys, key);
    std::optional<QSqlQuery> query =
        m_db.select(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND NOT EXISTS (%3)")
                        .arg(q(t.table), q(t.key), QString::fromLatin1(t.inUse)),
                    bound);
    if (!query) return failed();
    if (query->numRowsAffected() > 0) return true;
    // Nothing deleted: the row was gone already, or a game uses it.
    const std::optional<QVariant> left =
        m_db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(q(t.table), q(t.key)), {key});
    if (!left) return failed();
    // A row that is already gone counts as deleted, since the caller has what it asked for.
    if (left->isNull()) return true;
    m_error = QStringLiteral("The row is used in one or more games; it was not deleted.");
    return false;
}

// The answer holds only for the moment of asking, as another program may store a game right after.
// deleteRow() therefore tests again within its own statement.
std::optional<bool> ReferenceData::isInUse(ReferenceTable table, qint64 key)
{
    const TableInfo& t = info(table);
    // Parentheses matter here: they make inUseKeys copies of the key, whereas braces would make a
    // list of two values, the count and the key.
    const QVariantList keys(t.inUseKeys, key);
    std::optional<QVariant> found = m_db.scalar(QString::fromLatin1(t.inUse), keys);
    if (!found) {
        failed();
        return std::nullopt;
    }
    return !found->isNull();
}

// True for a player whose last name is empty and for the marker with the lowest MarkerID. The
// other tables answer false without a query, and a key that no row has gives false too.
std::optional<bool> ReferenceData::standsForNothingGiven(ReferenceTable table, qint64 key)
{
    const char* sql = nullptr;
    if (table == ReferenceTable::Players)
        sql = R"sql(SELECT 1 FROM "Players" WHERE "PlayerID" = ? AND "Last Name" = '')sql";
    else if (table == ReferenceTable::Markers)
        sql =
            R"sql(SELECT 1 FROM "Markers" WHERE "MarkerID" = ? AND "MarkerID" = (SELECT MIN("MarkerID") FROM "Markers"))sql";
    else
        return false;
    std::optional<QVariant> found = m_db.scalar(QString::fromLatin1(sql), {key});
    if (!found) {
        failed();
        return std::nullopt;
    }
    return !found->isNull();
}

// Applies the same condition as addRow(), but leaves out the row ownKey. Saving row 7 under its
// unchanged name is thus no duplicate, while the same name in row 9 is.
std::optional<bool> ReferenceData::isDuplicate(ReferenceTable table, const QVariantList& values,
                                               qint64 ownKey)
{
    const TableInfo& t = info(table);
    QVariantList bound;
    for (int i = 0; i < t.uniqueFields; ++i) {
        const QString text = values.value(i).toString();
        // A null text would be bound as Null, which equals nothing.
        bound << (text.isNull() ? QStringLiteral("") : text);
    }
    bound << ownKey;
    const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND %3 <> ? LIMIT 1")
                            .arg(q(t.table), QLatin1String(t.uniqueCondition), q(t.key));
    std::optional<QVariant> found = m_db.scalar(sql, bound);
    if (!found) {
        failed();
        return std::nullopt;
    }
    return !found->isNull();
}

// Asks for unkeyed rows, so in the SQL given here every column after the first is a sort value,
// not a key.
std::optional<QStringList> ReferenceData::texts(const QString& sql, Order order)
{
    std::optional<std::vector<ReferenceChoice>> rows = choices(sql, order, false);
    if (!rows) return std::nullopt;
    QStringList out;
    for (const ReferenceChoice& row : *rows) out << row.text;
    return out;
}

std::optional<std::vector<ReferenceChoice>> ReferenceData::choices(const QString& sql, Order order,
                                                                   bool keyed)
{
    std::optional<QSqlQuery> query = m_db.select(sql);
    if (!query) {
        failed();
        return std::nullopt;
    }
    // Column 0 is the text shown and column 1 its key (when keyed); the columns after them are
    // the values the names sort by, or the text itself when there are none.
    const int firstSortColumn = keyed ? 2 : 1;
    std::vector<std::pair<QVariantList, ReferenceChoice>> rows;
    while (query->next()) {
        QVariantList sortBy;
        // The results' query has three columns and is not keyed, so its rows sort by columns 1 and
        // 2, category and description. The events' query has one, the loop adds nothing, and the
        // text itself becomes the sort value.
        for (int c = firstSortColumn; c < query->record().count(); ++c) sortBy << query->value(c);
        if (sortBy.isEmpty()) sortBy << query->value(0);
        // Without a key column the key is 0, which texts() drops.
        rows.emplace_back(
            sortBy, ReferenceChoice{query->value(0).toString(), keyed ? query->value(1).toLongLong() : 0});
    }
    // With Order::Statement the rows keep the order of the SQL's ORDER BY.
    if (order == Order::Natural) sortNaturally(rows);
    std::vector<ReferenceChoice> out;
    out.reserve(rows.size());
    for (auto& row : rows) out.push_back(std::move(row.second));
    return out;
}

// The comparison with '' also drops rows whose description is Null, since comparing Null is never
// true.
std::optional<QStringList> ReferenceData::eventChoices()
{
    return texts(QStringLiteral(R"sql(SELECT "Event Description" FROM "Events" WHERE "Event Description" <> ''
                                   ORDER BY lower("Event Description"), "Event Description")sql"),
                 Order::Natural);
}

// Unlike the events, sites without a description are kept: Null becomes '' and is listed as an
// empty text.
std::optional<QStringList> ReferenceData::siteChoices()
{
    // The sort names the column of a derived table: a server orders by output names only when they
    // stand alone.
    return texts(
        QStringLiteral(R"sql(SELECT "d" FROM (SELECT COALESCE("Site Description", '') AS "d" FROM "Sites") s
                                   ORDER BY lower("d"), "d")sql"),
        Order::Natural);
}

// Two players may show the same name, so each choice carries its PlayerID. With just these two
// columns the natural order goes by the whole composed name.
std::optional<std::vector<ReferenceChoice>> ReferenceData::playerChoices()
{
    return choices(QStringLiteral(R"sql(SELECT "Name", "PlayerID" FROM
                                     (SELECT %1 AS "Name", "PlayerID" FROM "Players" WHERE "Last Name" <> '') p
                                     ORDER BY lower("Name"), "Name", "PlayerID")sql")
                       .arg(QLatin1String(PlayerNameSql)),
                   Order::Natural);
}

// The category is selected only to sort by, ahead of the description, which is repeated as the
// second sort value. Only column 0 reaches the caller.
std::optional<QStringList> ReferenceData::resultChoices()
{
    return texts(QStringLiteral(
                     R"sql(SELECT "Result Description", "Category", "Result Description" FROM "Results"
           WHERE "Result Description" <> '' AND "Result Description" <> '*'
           ORDER BY "Category", lower("Result Description"), "Result Description")sql"),
                 Order::Natural);
}

// Keeps the order of ResultID, since a natural sort would rearrange the rows by their text.
std::optional<std::vector<ReferenceChoice>> ReferenceData::scoreChoices()
{
    return choices(
        QStringLiteral(R"sql(SELECT "Result", "ResultID" FROM "qryResultsScore" ORDER BY "ResultID")sql"),
        Order::Statement);
}

std::optional<std::vector<MarkerRow>> ReferenceData::markers()
{
    std::optional<QSqlQuery> query = m_db.select(QStringLiteral(
        R"sql(SELECT "MarkerID", "Marker Characters", "Marker Description" FROM "Markers" ORDER BY "MarkerID")sql"));
    if (!query) {
        failed();
        return std::nullopt;
    }
    std::vector<MarkerRow> out;
    // The characters are passed on as the variant the engine gave, so a Null stays distinct from
    // an empty text, while the description becomes plain text.
    while (query->next())
        out.push_back({query->value(0).toLongLong(), query->value(1), query->value(2).toString()});
    return out;
}

} // namespace cb
