#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <optional>

namespace cb {

// What a games list is narrowed to: chosen players, results, events and openings (keys of
// their tables, empty = no restriction) and a range of dates as the user typed them (empty =
// open).
struct GamesFilter {
    QList<qint64> players;
    QList<qint64> results;
    QString startDate;
    QString finishDate;
    QList<qint64> events;
    QList<qint64> openings;

    friend bool operator==(const GamesFilter&, const GamesFilter&) = default;
};

// The games a search found, as the games list is opened with them: nothing for a full list.
using HitList = std::optional<QList<qint64>>;

// ---- Dates typed into the filter ---------------------------------------------------------

// The date number of a full date: day/month/year or day-month-year (21/5/1995, 21-05-1995),
// the ISO form year-month-day (1995-05-21), a date with the month's name in English or in the
// user's language (21 May 1995, May 21, 1995), or the short or long date form of the user's
// locale (21.05.95 in German, 5/21/95 in American English where day-first does not read it).
// Blanks around the text are ignored. A year below 100 is read as 1900 + year (21/5/95 is
// 1995). Nothing when the text is not one of these forms or names a day that does not exist
// (31/4/1995, 29/2/1995).
std::optional<std::int32_t> filterFullDate(const QString& text);

// The year of a text that is a year alone (1995, 95, 0): one to four digits, a value below
// 100 read as 1900 + value. Nothing for any other text.
std::optional<int> filterYear(const QString& text);

// The date number (day 0) of a month and year written with the month's name: "May 1995",
// "mai 1995" in French. Nothing for any other text, a full date or a year alone included.
std::optional<std::int32_t> filterMonth(const QString& text);

// True when the text may stand in a date box: empty (or blanks), a full date, a month and year
// or a year alone.
bool isAcceptableFilterDate(const QString& text);

// The lowest date number a start text lets in: the full date's number, or Y * 65536 for a
// year alone, which takes in the games stored with that year and no month, and the month's
// number with day 0 for a month and year. Nothing for an empty or unreadable text (no
// condition).
std::optional<std::int32_t> startDateNumber(const QString& text);

// The highest date number a finish text lets in: the full date's number, or
// 13 * 256 + Y * 65536 for a year alone, which takes in every date of year Y, and the last day
// of the month for a month and year. Nothing for an empty or unreadable text.
std::optional<std::int32_t> finishDateNumber(const QString& text);

// ---- Where clauses over qryGamesList ------------------------------------------------------
// Both are SQL text built only from integers: the keys and game numbers are written as
// decimal digits and the dates as the numbers computed above, so nothing the user typed
// reaches the statement. Identifiers are double-quoted, as on every engine we run on.

// The where clause a games list starts with: " WHERE "GameID" in (3,8)" for a hit list,
// empty for a full list. A hit list with no games selects nothing.
QString hitListWhereClause(const HitList& hitList);

// The where clause after an accepted filter: " WHERE ", then each condition that applies
// followed directly by "and" (the hit list, the players as Black or White, the results, the
// start date, the finish date, the events, the openings), then " true". With no condition at
// all it is " WHERE  true".
QString filterWhereClause(const HitList& hitList, const GamesFilter& filter);

// A where clause with the values of its "?" placeholders, in order.
struct BoundClause {
    QString text;
    QVariantList values;
    friend bool operator==(const BoundClause&, const BoundClause&) = default;
};

// The quick search of a games list on top of its where clause (either of the two above, or
// empty): the games whose Black or White player ("Last,First" or "First Last"), event or opening
// holds the searched text, without regard to letter case. The text is trimmed; an empty one leaves
// the clause as it is. The text goes only into the bound values, as a LIKE pattern whose
// wildcards are escaped, so what is typed is looked for as it stands.
BoundClause quickSearchClause(const QString& whereClause, const QString& searchText);

// The clause narrowed to the one game gameId (bound as a value): whether that game is among the
// games the clause selects.
BoundClause withGame(const BoundClause& clause, qint64 gameId);

// The selects the quick search looks in: the keys of the players, of the events and of the
// openings whose names hold the searched text, each with its bound values. Nothing for an empty
// (or blank) text.
struct QuickSearchKeys {
    BoundClause players;
    BoundClause events;
    BoundClause openings;
};
std::optional<QuickSearchKeys> quickSearchKeys(const QString& searchText);

// What a games list shows: the games a search opened it with (none for a full list), its
// filter once one was accepted, its quick search and its sort order. The list's SQL is
// built from the same parts (hitListWhereClause or filterWhereClause, quickSearchClause,
// orderByClause).
struct GamesSelection {
    HitList hitList;
    std::optional<GamesFilter> filter;
    QString quickSearch;
    QString sortSpecification;

    // The where clause with the quick search, and the order-by clause, of the list's SQL.
    BoundClause whereClause() const;
    QString orderByClause() const;
};

// ---- Key lists as texts -------------------------------------------------------------------

// The keys of a comma-separated list ("3,8"); blanks around an item are ignored and items
// that are not whole numbers are left out.
QList<qint64> parseKeyList(const QString& text);

// "3,8"; empty for no keys.
QString keyListText(const QList<qint64>& keys);

} // namespace cb
