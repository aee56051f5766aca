/*
 * Reads the dates typed into a games filter and builds the SQL conditions that narrow a games
 * list. Date texts become numbers of the form day + 256 * month + 65536 * year, which compare in
 * calendar order, so a range is two integer comparisons. The filter or hit list gives a where
 * clause made of integers alone; the quick search then adds its condition with "?" placeholders
 * and returns the values beside the text. Whoever extends such a clause must append values in the
 * order their placeholders stand. GamesSelection ties these steps together for one list.
 */
#include "gamesfilter.h"

#include "datetext.h"
#include "gamessort.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace cb {
namespace {

// 95 gives 1995 and 5 gives 1905, while 100 stays the year 100. The value decides, not the number
// of digits, so 0095 is 1995 too.
int yearOfDigits(const QString& digits)
{
    const int value = digits.toInt();
    return value < 100 ? 1900 + value : value;
}

std::optional<std::int32_t> dateNumberOf(int year, int month, int day)
{
    // QDate refuses days such as 31 April. 21 May 1995 passes and gives 21 + 1280 + 130744320 =
    // 130745621.
    if (!QDate(year, month, day).isValid()) return std::nullopt;
    return day + 256 * month + 65536 * year;
}

// A key list as SQL: the keys as decimal digits between commas. An empty list gives NULL, so
// that "x in (NULL)" is valid SQL that selects nothing.
QString keysSql(const QList<qint64>& keys)
{
    return keys.isEmpty() ? QStringLiteral("NULL") : keyListText(keys);
}


// The date a text names with month names ("21 May 1995", "May 1995") or in the short date
// form of the user's locale (for example 21.05.95 or 5/21/95); 0 when it names none.
std::int32_t writtenDateNumber(const QString& trimmed)
{
    // The English and PDN forms come first, so they read the same under every locale; 0 sends the
    // text on to the locale's forms.
    if (const std::int32_t n = dateNumberFromText(trimmed.toStdString()); n != 0) return n;
    const QLocale locale;
    const QString shortForm = locale.dateFormat(QLocale::ShortFormat);
    QString fullYear = shortForm;
    if (!shortForm.contains(QStringLiteral("yyyy"))) fullYear.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    // The short form is tried as the locale has it, then with a four-digit year, so that both
    // 21.05.95 and 21.05.1995 can be read where the locale writes two digits.
    for (const QString& format : {shortForm, fullYear, locale.dateFormat(QLocale::LongFormat)}) {
        QDate date = locale.toDate(trimmed, format);
        if (!date.isValid()) continue;
        // A two-digit year of the short form means the last century's: 95 is 1995.
        if (format.count(QLatin1Char('y')) == 2 && date.year() < 1900) date = date.addYears(100);
        return date.day() + 256 * date.month() + 65536 * date.year();
    }
    // Month names of the user's language, with or without a day: "Mai 1995", "21 Mai 1995".
    static const QRegularExpression named(QStringLiteral(R"(^(?:([0-9]{1,2})\.?\s+)?(\p{L}+)\.?\s+([0-9]{4})$)"));
    // Capture 1 is the optional day, 2 the month name and 3 the year. A dot after the name stays
    // outside capture 2, which is why the locale's short names are compared without their dots.
    if (const QRegularExpressionMatch m = named.match(trimmed); m.hasMatch()) {
        for (int month = 1; month <= 12; ++month) {
            const QString name = m.captured(2);
            if (name.compare(locale.monthName(month, QLocale::LongFormat), Qt::CaseInsensitive) != 0 &&
                name.compare(locale.monthName(month, QLocale::ShortFormat).remove(QLatin1Char('.')),
                             Qt::CaseInsensitive) != 0 &&
                name.compare(locale.standaloneMonthName(month, QLocale::LongFormat), Qt::CaseInsensitive) != 0)
                continue;
            const int year = m.captured(3).toInt();
            const int day = m.captured(1).isEmpty() ? 0 : m.captured(1).toInt();
            // Only a given day is checked against the calendar; day 0 stands for a month and year,
            // which QDate would refuse.
            if (day != 0 && !QDate(year, month, day).isValid()) return 0;
            return day + 256 * month + 65536 * year;
        }
    }
    return 0;
}

} // namespace

std::optional<std::int32_t> filterFullDate(const QString& text)
{
    static const QRegularExpression dayFirst(
        QStringLiteral(R"(^([0-9]{1,2})([/-])([0-9]{1,2})\2([0-9]{1,4})$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$)"));
    const QString trimmed = text.trimmed();
    // A text of the ISO shape is settled here, valid or not, whereas a day-first text that names
    // no real day still goes on to the written forms.
    if (const QRegularExpressionMatch m = iso.match(trimmed); m.hasMatch())
        return dateNumberOf(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const QRegularExpressionMatch m = dayFirst.match(trimmed); m.hasMatch()) {
        // 5/21/95 is no day-first date; the locale's own form may still read it.
        if (auto date = dateNumberOf(yearOfDigits(m.captured(4)), m.captured(3).toInt(), m.captured(1).toInt()))
            return date;
    }
    const std::int32_t written = writtenDateNumber(trimmed);
    // The remainder by 256 is the day and the next byte the month; both must be there. May 1995 is
    // 130745600, whose day is 0, so it is left to filterMonth.
    if (written % 256 != 0 && written / 256 % 256 != 0) return written;
    return std::nullopt;
}

std::optional<std::int32_t> filterMonth(const QString& text)
{
    const QString trimmed = text.trimmed();
    // filterFullDate must not call back into this function, since it is asked here first.
    if (trimmed.isEmpty() || filterFullDate(trimmed) || filterYear(trimmed)) return std::nullopt;
    const std::int32_t written = writtenDateNumber(trimmed);
    if (written % 256 == 0 && written / 256 % 256 != 0) return written;
    return std::nullopt;
}

std::optional<int> filterYear(const QString& text)
{
    static const QRegularExpression yearAlone(QStringLiteral(R"(^[0-9]{1,4}$)"));
    const QString trimmed = text.trimmed();
    if (!yearAlone.match(trimmed).hasMatch()) return std::nullopt;
    return yearOfDigits(trimmed);
}

bool isAcceptableFilterDate(const QString& text)
{
    return text.trimmed().isEmpty() || filterFullDate(text) || filterYear(text) || filterMonth(text);
}

std::optional<std::int32_t> startDateNumber(const QString& text)
{
    if (const std::optional<std::int32_t> date = filterFullDate(text)) return date;
    if (const std::optional<int> year = filterYear(text)) return 65536 * *year;
    if (const std::optional<std::int32_t> month = filterMonth(text)) return month;
    return std::nullopt;
}

std::optional<std::int32_t> finishDateNumber(const QString& text)
{
    if (const std::optional<std::int32_t> date = filterFullDate(text)) return date;
    // Month 13 with day 0 lies above 31 December (3328 against 3103) and below the next year: 1995
    // gives 130747648.
    if (const std::optional<int> year = filterYear(text)) return 13 * 256 + 65536 * *year;
    // Adding 31 is enough for short months too, because the next month starts 256 higher: May 1995
    // ends at 130745631 and June starts at 130745856.
    if (const std::optional<std::int32_t> month = filterMonth(text)) return *month + 31;
    return std::nullopt;
}

QString hitListWhereClause(const HitList& hitList)
{
    // No hit list means no restriction, while a hit list without games goes on to keysSql and
    // selects nothing.
    if (!hitList) return {};
    return QStringLiteral(" WHERE \"GameID\" in (") + keysSql(*hitList) + QLatin1Char(')');
}

QString filterWhereClause(const HitList& hitList, const GamesFilter& filter)
{
    // Each condition ends in "and", so the closing " true" is what completes the statement:
    // results 1 and 2 alone give WHERE ("Result" in (1,2))and true.
    QString sql = QStringLiteral(" WHERE ");
    if (hitList) sql += QStringLiteral("(\"GameID\" in (") + keysSql(*hitList) + QStringLiteral("))and");
    if (!filter.players.isEmpty()) {
        const QString keys = keyListText(filter.players);
        sql += QStringLiteral("((\"Player1\" in (") + keys + QStringLiteral(")) or (\"Player2\" in (") +
               keys + QStringLiteral(")))and");
    }
    // Here an empty list means no restriction, so it must be skipped; keyListText would otherwise
    // leave empty brackets.
    if (!filter.results.isEmpty())
        sql += QStringLiteral("(\"Result\" in (") + keyListText(filter.results) + QStringLiteral("))and");
    if (const std::optional<std::int32_t> start = startDateNumber(filter.startDate))
        sql += QStringLiteral("(\"Date\">=") + QString::number(*start) + QStringLiteral(")and");
    if (const std::optional<std::int32_t> finish = finishDateNumber(filter.finishDate))
        sql += QStringLiteral("(\"Date\"<=") + QString::number(*finish) + QStringLiteral(")and");
    if (!filter.events.isEmpty())
        sql += QStringLiteral("(\"Event\" in (") + keyListText(filter.events) + QStringLiteral("))and");
    if (!filter.openings.isEmpty())
        sql += QStringLiteral("(\"Opening\" in (") + keyListText(filter.openings) + QStringLiteral("))and");
    return sql + QStringLiteral(" true");
}

std::optional<QuickSearchKeys> quickSearchKeys(const QString& searchText)
{
    const QString typed = searchText.trimmed();
    if (typed.isEmpty()) return std::nullopt;
    // Puts "!" before each wildcard and before "!" itself, matching the ESCAPE '!' of the tests
    // below: 5%_a becomes %5!%!_a%.
    const auto pattern = [](const QString& text) {
        QString escaped;
        for (const QChar c : text) {
            if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('!'))
                escaped += QLatin1Char('!');
            escaped += c;
        }
        return QLatin1Char('%') + escaped + QLatin1Char('%');
    };
    // A library file's engine lowers (and compares without regard to case) the letters of ASCII
    // alone: a name written "Ölander" stays so in lower(). The text is looked for in lower case,
    // and also with only its ASCII letters lowered, so that a name beyond ASCII is found as it is
    // written (or in capitals) whatever the case of its other letters. A server lowers every
    // letter, and finds it by the first pattern.
    QString asciiLowered = typed;
    for (QChar& c : asciiLowered)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = c.toLower();
    const QString lowered = pattern(typed.toLower());
    const QString written = pattern(asciiLowered);
    // Each name matches either pattern: plain placeholders, bound in the order they stand.
    const auto either = [&](std::initializer_list<const char*> names) {
        QStringList tests;
        QVariantList values;
        // Text and values grow together, one value for each "?". Two names give four tests, with
        // the values lowered, lowered, written, written.
        for (const QString& p : {lowered, written})
            for (const char* name : names) {
                tests << QString::fromLatin1(name) + QStringLiteral(" LIKE ? ESCAPE '!'");
                values << p;
            }
        return std::pair{tests.join(QStringLiteral(" OR ")), values};
    };
    // COALESCE keeps a player without a first name findable, since joining a NULL would make the
    // whole name NULL.
    const auto [players, playerValues] =
        either({R"sql(lower("Last Name" || ',' || COALESCE("First Name(s)", '')))sql",
                R"sql(lower(COALESCE("First Name(s)", '') || ' ' || "Last Name"))sql"});
    const auto [events, eventValues] = either({R"sql(lower(COALESCE("Event Description", '')))sql"});
    const auto [openings, openingValues] = either({R"sql(lower("Opening Name"))sql"});
    return QuickSearchKeys{
        {QStringLiteral(R"sql(SELECT "PlayerID" FROM "Players" WHERE )sql") + players, playerValues},
        {QStringLiteral(R"sql(SELECT "EventID" FROM "Events" WHERE )sql") + events, eventValues},
        {QStringLiteral(R"sql(SELECT "OpeningID" FROM "Openings" WHERE )sql") + openings, openingValues}};
}

BoundClause quickSearchClause(const QString& whereClause, const QString& searchText)
{
    const std::optional<QuickSearchKeys> keys = quickSearchKeys(searchText);
    if (!keys) return {whereClause, {}};
    // Only columns of "Games" are named, so the clause serves the count over "Games" as well.
    const QString condition =
        QStringLiteral(
            R"sql(("Player1" IN (%1) OR "Player2" IN (%1) OR "Event" IN (%2) OR "Opening" IN (%3)))sql")
            .arg(keys->players.text, keys->events.text, keys->openings.text);
    // The condition has its own outer brackets, so its ORs stay together when it is joined to an
    // earlier clause with "and".
    const QString text = whereClause.trimmed().isEmpty() ? QStringLiteral(" WHERE ") + condition
                                                         : whereClause + QStringLiteral(" and ") + condition;
    // The players' select stands twice in the condition, so its values are bound twice: 4 + 4 + 2
    // + 2 = 12 values.
    return {text, keys->players.values + keys->players.values + keys->events.values + keys->openings.values};
}

BoundClause withGame(const BoundClause& clause, qint64 gameId)
{
    const QString condition = QStringLiteral("(\"GameID\" = ?)");
    BoundClause narrowed{clause.text.trimmed().isEmpty() ? QStringLiteral(" WHERE ") + condition
                                                         : clause.text + QStringLiteral(" and ") + condition,
                         clause.values};
    // The new placeholder is the last in the text, so its value goes last; the clause passed in is
    // left unchanged.
    narrowed.values << gameId;
    return narrowed;
}

BoundClause GamesSelection::whereClause() const
{
    // filterWhereClause already includes the hit list, so the hit list's own clause is used only
    // without a filter.
    return quickSearchClause(filter ? filterWhereClause(hitList, *filter) : hitListWhereClause(hitList),
                             quickSearch);
}

QString GamesSelection::orderByClause() const
{
    // The cb:: is needed: inside the member, the plain name would find the member itself and not
    // the free function.
    return cb::orderByClause(sortSpecification);
}

QList<qint64> parseKeyList(const QString& text)
{
    QList<qint64> keys;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 key = item.trimmed().toLongLong(&ok);
        // Text that is no number and numbers beyond 64 bits both clear ok: "3, 8,x" gives 3 and 8.
        // Order and duplicates are kept.
        if (ok) keys << key;
    }
    return keys;
}

QString keyListText(const QList<qint64>& keys)
{
    QStringList parts;
    parts.reserve(keys.size());
    for (const qint64 key : keys) parts << QString::number(key);
    return parts.join(QLatin1Char(','));
}

} // namespace cb
