/*
 * Turns the player, result, date, event and site texts of an imported game into the information of
 * its GameDocument, adding a reference row for a text that no row matches. The lookups go through
 * Database::scalar, whose answer has three cases: nothing for an engine error, Null for no row,
 * otherwise the value. ImportInformation gathers everything in a copy and applies it last, so an
 * engine error leaves the document's information as it was. Rows added before the error are not
 * removed here.
 */
#include "importinformation.h"

#include "database.h"
#include "datetext.h"
#include "gamedocument.h"
#include "playernames.h"

namespace cb {
namespace {

QString trimmedText(const std::string& text)
{
    return QString::fromStdString(text).trimmed();
}

// The key of the first "Players" row meeting condition (its values bound in order), Null when
// none does, nothing on an engine error.
std::optional<QVariant> firstPlayer(Database& db, const QString& condition, const QVariantList& values)
{
    // Several players can meet the condition, and the ordering makes the lowest PlayerID win. The
    // condition becomes part of the SQL itself, so names must come in through values.
    return db.scalar(QStringLiteral(R"(SELECT "PlayerID" FROM "Players" WHERE %1 ORDER BY "PlayerID" LIMIT 1)")
                         .arg(condition),
                     values);
}

// Runs insert (text bound to its one placeholder) unless a row of table holds text in field
// already. False on an engine error.
bool ensureRow(Database& db, const char* table, const char* field, const QString& text, const QString& insert)
{
    const std::optional<QVariant> found = db.scalar(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(Database::quoted(table), Database::quoted(field)),
        {text});
    if (!found) return false;
    // A match selects the constant 1, so Null can only mean that no row was found.
    return !found->isNull() || db.execute(insert, {text});
}

// One side's player: unchanged for an empty text, else the matched or added player.
bool importPlayer(Database& db, const std::string& text, int& player, std::string& name)
{
    const QString s = trimmedText(text);
    if (s.isEmpty()) return true;
    const std::optional<int> id = findOrAddPlayer(db, s);
    if (!id) return false;
    // The name is read back because the row can differ from the text: "J. Smith" may have matched
    // a John Smith. Both outputs are set only once both calls have succeeded.
    const std::optional<QString> found = playerName(db, *id);
    if (!found) return false;
    player = *id;
    name = found->toStdString();
    return true;
}

} // namespace

std::optional<int> findOrAddPlayer(Database& db, const QString& nameText)
{
    const QString s = nameText.trimmed();
    QString first;
    QString last;
    std::optional<QVariant> found;
    // The conditions are the comparisons of whole names that a Players row is matched by;
    // COALESCE makes Null first names compare as empty text.
    const QString byCommaName = QStringLiteral(R"sql("Last Name" || ',' || COALESCE("First Name(s)", '') = ?)sql");
    // "J. Smith" gives "J" and "Smith" and is compared as "J.Smith" with the first letter of the
    // stored first names. "J." alone has nothing after the dot and ends up whole as a last name.
    if (s.size() > 1 && s[1] == QLatin1Char('.') && !s.mid(2).trimmed().isEmpty()) {
        first = s.left(1).trimmed();
        last = s.mid(2).trimmed();
        found = firstPlayer(db,
                            QStringLiteral(R"sql(substr(COALESCE("First Name(s)", ''), 1, 1) || '.' || "Last Name" = ?)sql"),
                            {first + QLatin1Char('.') + last});
    } else if (const qsizetype comma = s.indexOf(QLatin1Char(',')); comma > 0 && !s.left(comma).trimmed().isEmpty()) {
        // "Smith, John" is compared as "Smith,John". "Smith," leaves the first name empty and
        // matches a Smith stored without one.
        last = s.left(comma).trimmed();
        first = s.mid(comma + 1).trimmed();
        found = firstPlayer(db, byCommaName, {last + QLatin1Char(',') + first});
    } else if (const qsizetype blank = s.lastIndexOf(QLatin1Char(' ')); blank > 0 && comma < 0) {
        // The last blank divides the names, so "John Paul Smith" gives "John Paul" and "Smith". A
        // text starting with a comma is kept out of this branch and becomes a last name as a
        // whole.
        first = s.left(blank).trimmed();
        last = s.mid(blank + 1).trimmed();
        found = firstPlayer(db, byCommaName, {last + QLatin1Char(',') + first});
    } else {
        last = s;
        found = firstPlayer(db, QStringLiteral(R"sql("Last Name" = ? AND COALESCE("First Name(s)", '') = '')sql"), {last});
    }
    if (!found) return std::nullopt;
    if (!found->isNull()) return found->toInt();

    // An empty first name is stored as Null, which the COALESCE in the lookups treats as empty, so
    // the same text finds this row next time.
    const std::optional<qint64> added =
        db.insert(QStringLiteral(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES (?, ?))sql"),
                  {last, first.isEmpty() ? QVariant() : QVariant(first)});
    if (!added) return std::nullopt;
    return static_cast<int>(*added);
}

std::optional<QString> ImportInformation(Database& db, GameDocument& doc, const std::string& sPlayer1,
                                         const std::string& sPlayer2, const std::string& sResult,
                                         const std::string& sDate, const std::string& sEvent,
                                         const std::string& sSite)
{
    GameInformation info = doc.information();
    // The first player text is Black's and the second White's.
    if (!importPlayer(db, sPlayer1, info.black, info.blackName) ||
        !importPlayer(db, sPlayer2, info.white, info.whiteName))
        return db.lastError();

    if (const QString result = trimmedText(sResult); !result.isEmpty()) {
        if (!ensureRow(db, "Results", "Result Description", result,
                       QStringLiteral(R"(INSERT INTO "Results" ("Result Description", "Category") VALUES (?, 1))")))
            return db.lastError();
        info.result = result.toStdString();
    }

    // The date is assigned whatever the text holds, while an empty player, result, event or site
    // text keeps the document's value.
    info.date = dateNumberFromText(sDate);

    QString event = QString::fromStdString(sEvent);
    // The first " - " divides event from round: "City Open - 3 - 1" gives "City Open" and round "3
    // - 1". The search precedes the trimming so that " - 5" still yields round "5", with the event
    // left unchanged.
    if (const qsizetype dash = event.indexOf(QLatin1String(" - ")); dash >= 0) {
        info.round = event.mid(dash + 3).trimmed().toStdString();
        event.truncate(dash);
    }
    event = event.trimmed();
    if (!event.isEmpty()) {
        if (!ensureRow(db, "Events", "Event Description", event,
                       QStringLiteral(R"(INSERT INTO "Events" ("Event Description") VALUES (?))"))) return db.lastError();
        info.event = event.toStdString();
    }

    if (const QString site = trimmedText(sSite); !site.isEmpty()) {
        if (!ensureRow(db, "Sites", "Site Description", site,
                       QStringLiteral(R"(INSERT INTO "Sites" ("Site Description") VALUES (?))"))) return db.lastError();
        info.site = site.toStdString();
    }

    doc.applyInformation(std::move(info));
    return std::nullopt;
}

} // namespace cb
