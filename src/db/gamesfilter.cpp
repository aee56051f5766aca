/*
 * Turns the entries of a games filter into SQL WHERE text. Date texts are tried as a full date and
 * then as a year alone, and become packed date numbers, so comparing integers compares dates. The
 * clauses carry their values inline, but these are numbers formatted here; no typed text reaches
 * the SQL.
 */
#include "gamesfilter.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

namespace cb {
namespace {

// The value decides, not the count of digits: "95" gives 1995 and "5" gives 1905, while "850"
// stays 850.
int yearOfDigits(const QString& digits)
{
    const int value = digits.toInt();
    return value < 100 ? 1900 + value : value;
}

std::optional<std::int32_t> dateNumberOf(int year, int month, int day)
{
    // QDate refuses impossible days such as 30 February, and the year 0.
    if (!QDate(year, month, day).isValid()) return std::nullopt;
    // 12 March 1995 gives 12 + 768 + 130744320 = 130745100.
    return day + 256 * month + 65536 * year;
}

// A key list as SQL: the keys as decimal digits between commas. An empty list gives NULL, so
// that "x in (NULL)" is valid SQL that selects nothing.
QString keysSql(const QList<qint64>& keys)
{
    return keys.isEmpty() ? QStringLiteral("NULL") : keyListText(keys);
}

} // namespace

std::optional<std::int32_t> filterFullDate(const QString& text)
{
    // The \2 asks for the first separator again: "12/3/95" matches, "12/3-95" does not.
    static const QRegularExpression dayFirst(
        QStringLiteral(R"(^([0-9]{1,2})([/-])([0-9]{1,2})\2([0-9]{1,4})$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$)"));
    const QString trimmed = text.trimmed();
    if (const QRegularExpressionMatch m = iso.match(trimmed); m.hasMatch())
        return dateNumberOf(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const QRegularExpressionMatch m = dayFirst.match(trimmed); m.hasMatch())
        return dateNumberOf(yearOfDigits(m.captured(4)), m.captured(3).toInt(), m.captured(1).toInt());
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
    return text.trimmed().isEmpty() || filterFullDate(text) || filterYear(text);
}

std::optional<std::int32_t> startDateNumber(const QString& text)
{
    if (const std::optional<std::int32_t> date = filterFullDate(text)) return date;
    // Month and day 0 lie below each full date of the year, so games dated with the year alone are
    // included: 1995 gives 130744320.
    if (const std::optional<int> year = filterYear(text)) return 65536 * *year;
    return std::nullopt;
}

std::optional<std::int32_t> finishDateNumber(const QString& text)
{
    if (const std::optional<std::int32_t> date = filterFullDate(text)) return date;
    // Month 13 lies above each real date of the year: 1995 gives 130747648, while 31 December 1995
    // is 130747423.
    if (const std::optional<int> year = filterYear(text)) return 13 * 256 + 65536 * *year;
    return std::nullopt;
}

QString hitListWhereClause(const HitList& hitList)
{
    // No hit list means no restriction, whereas an empty one selects no game.
    if (!hitList) return {};
    return QStringLiteral(" WHERE \"GameID\" in (") + keysSql(*hitList) + QLatin1Char(')');
}

QString filterWhereClause(const HitList& hitList, const GamesFilter& filter)
{
    QString sql = QStringLiteral(" WHERE ");
    if (hitList) sql += QStringLiteral("(\"GameID\" in (") + keysSql(*hitList) + QStringLiteral("))and");
    if (!filter.players.isEmpty()) {
        const QString keys = keyListText(filter.players);
        // The outer brackets keep the "or" together; without them the "and" that follows would
        // bind to the Player2 part alone.
        sql += QStringLiteral("((\"Player1\" in (") + keys + QStringLiteral(")) or (\"Player2\" in (") +
               keys + QStringLiteral(")))and");
    }
    if (!filter.results.isEmpty())
        sql += QStringLiteral("(\"Result\" in (") + keyListText(filter.results) + QStringLiteral("))and");
    if (const std::optional<std::int32_t> start = startDateNumber(filter.startDate))
        sql += QStringLiteral("(\"Date\">=") + QString::number(*start) + QStringLiteral(")and");
    if (const std::optional<std::int32_t> finish = finishDateNumber(filter.finishDate))
        sql += QStringLiteral("(\"Date\"<=") + QString::number(*finish) + QStringLiteral(")and");
    if (!filter.events.isEmpty())
        sql += QStringLiteral("(\"Event\" in (") + keyListText(filter.events) + QStringLiteral("))and");
    // Every condition above ends in "and", so this closing "true" completes the expression, also
    // when no condition was added.
    return sql + QStringLiteral(" true");
}

QList<qint64> parseKeyList(const QString& text)
{
    QList<qint64> keys;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 key = item.trimmed().toLongLong(&ok);
        // Items that are not whole numbers are dropped: "3, x,,7" gives 3 and 7.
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
