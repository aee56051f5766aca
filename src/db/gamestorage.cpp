/*
 * Moves games between the library and a GameDocument. Loading reads the game row, its numbered
 * comments and markers, and the texts behind its keys, then fills the document. Saving runs the
 * writer and the position index inside one transaction: the writer adds the game's positions to
 * m_index, which is flushed before the commit. The document takes its new number only once the
 * commit has succeeded.
 */
#include "gamestorage.h"

#include "database.h"
#include "gamedocument.h"
#include "lookups.h"
#include "playernames.h"
#include "prompter.h"
#include "sessionflags.h"
#include "transaction.h"

#include <vector>

namespace cb {
namespace {

// A Null column becomes an empty string.
std::string toStd(const QVariant& value)
{
    return value.toString().toStdString();
}

// Fields of blanks count as empty. A date with only its year is not 0 and so counts as given; the
// notes are not looked at.
bool informationMissing(const GameInformation& info, int notSpecified)
{
    auto empty = [](const std::string& text) { return trimBlanks(text).empty(); };
    return empty(info.site) || empty(info.event) || info.date == 0 || empty(info.round) ||
           info.black == notSpecified || info.white == notSpecified || empty(info.result);
}

// The comment or marker rows of a game in number order, cut where strict attachment stops: a
// row is taken by the entry with its number only while the numbers rise from 1 on, so the
// first row with a number below 1 or a repeated number ends the list. Rows beyond the last
// entry are left to the document, which attaches nothing to them.
std::optional<std::vector<NumberedText>> numberedRows(Database& db, const char* table, const char* field,
                                                     std::int64_t gameId)
{
    // Names of tables and fields cannot be bound to placeholders, so they go in quoted; the game's
    // ID is bound.
    std::optional<QSqlQuery> q = db.select(QStringLiteral(R"(SELECT "Number", %1 FROM %2 WHERE "GameID" = ? )"
                                                          R"(ORDER BY "Number")")
                                               .arg(Database::quoted(field), Database::quoted(table)),
                                           {QVariant::fromValue(gameId)});
    if (!q) return std::nullopt;
    std::vector<NumberedText> rows;
    int previous = 0;
    while (q->next()) {
        const int number = q->value(0).toInt();
        // Numbers 1, 2, 2, 5 give the rows 1 and 2. A Null number reads as 0 and ends the list as
        // well.
        if (number <= previous) break;
        rows.push_back({number, toStd(q->value(1))});
        previous = number;
    }
    return rows;
}

} // namespace

const char* const GameStorage::MissingInformationWarning =
    "You are STRONGLY advised to provide as much game information as possible before saving, as this "
    "can subsequently be used for retrieving the game!";

// Writer and index work on the same Database as this class, so their statements fall inside the
// transaction that save opens.
GameStorage::GameStorage(Database& db) : m_db(db), m_writer(db), m_index(db) {}

std::optional<int> GameStorage::notSpecifiedPlayer()
{
    return notSpecifiedPlayerId(m_db);
}

// Returns an error text, or nothing on success. The document is not touched before readRecordText,
// so a missing game or a failed query leaves it as it was.
std::optional<QString> GameStorage::load(GameDocument& doc, std::int64_t gameId, int entryMark)
{
    std::optional<QSqlQuery> row = m_db.select(
        QStringLiteral(R"(SELECT "Event", "Site", "Date", "Round/Game", "Player1", "Player2", "Result", "Notes", )"
                       R"("Initial Position/Moves" FROM "Games" WHERE "GameID" = ?)"),
        {QVariant::fromValue(gameId)});
    if (!row) return m_db.lastError();
    if (!row->next()) return QStringLiteral("Game #%1 is not in this library.").arg(gameId);

    const std::optional<int> notSpecified = notSpecifiedPlayerId(m_db);
    const auto comments = numberedRows(m_db, "Move Comments", "Comment", gameId);
    const auto markers = numberedRows(m_db, "Move Qualities", "Quality", gameId);
    if (!notSpecified || !comments || !markers) return m_db.lastError();

    GameInformation info;
    info.event = toStd(lookupByKey(m_db, "Events", "Event Description", "EventID", row->value(0)));
    info.site = toStd(lookupByKey(m_db, "Sites", "Site Description", "SiteID", row->value(1)));
    info.date = row->value(2).isNull() ? 0 : row->value(2).toInt();
    info.round = toStd(row->value(3));
    info.result = toStd(lookupByKey(m_db, "Results", "Result Description", "ResultID", row->value(6)));
    info.notes = toStd(row->value(7));
    // A Null player takes the not-specified key, which makes the loop below skip the name lookup.
    info.black = row->value(4).isNull() ? *notSpecified : row->value(4).toInt();
    info.white = row->value(5).isNull() ? *notSpecified : row->value(5).toInt();
    // The document keeps no name for the not-specified player; it shows "Not Specified".
    for (auto [player, name] : {std::pair{info.black, &info.blackName}, std::pair{info.white, &info.whiteName}}) {
        if (player == *notSpecified) continue;
        const std::optional<QString> found = playerName(m_db, player);
        if (!found) return m_db.lastError();
        *name = found->toStdString();
    }

    const QByteArray record = row->value(8).toByteArray();
    // Ends the statement's result, so every column must have been read by now; record keeps its
    // own hold on the bytes.
    row->finish();
    // The view gets its length from the array, so a zero byte in the record does not cut it short.
    if (const std::optional<std::string> error =
            doc.readRecordText(std::string_view(record.constData(), static_cast<std::size_t>(record.size())),
                               *comments, *markers))
        return QStringLiteral("Game #%1 cannot be opened. %2").arg(gameId).arg(QString::fromStdString(*error));

    doc.setNotSpecifiedPlayer(*notSpecified);
    doc.setInformation(std::move(info));
    doc.setGameNumber(static_cast<int>(gameId));
    // Comes after the setters, so a freshly loaded game starts unmodified whatever they do to the
    // flag.
    doc.setModified(false);
    // A mark of 0 or one beyond the last entry leaves the position as the reading set it.
    if (entryMark > 0 && entryMark <= doc.moveCount()) doc.positionAtEntry(entryMark);
    return std::nullopt;
}

std::optional<SaveFailure> GameStorage::save(GameDocument& doc, Prompter& prompter, const SessionFlags& flags,
                                             const InformationHook& openInformation)
{
    // Number -1 stands for a game not stored yet. The warning does not stop the save: the hook may
    // fill in the information, which the writer reads afterwards, and nothing is checked a second
    // time.
    if (doc.gameNumber() == -1 && flags.interactive &&
        informationMissing(doc.information(), doc.notSpecifiedPlayer())) {
        prompter.warning(MissingInformationWarning);
        if (openInformation) openInformation(doc);
    }

    std::optional<SaveFailure> failure;
    std::int64_t newId = -1;
    {
        Transaction transaction(m_db);
        // Cleared before and after the work, so positions collected by a failed save cannot slip
        // into the next one.
        m_index.clear();
        if (!transaction.ok())
            failure = SaveFailure{SaveFailure::Kind::Engine, m_db.lastError()};
        else if (!(failure = m_writer.write(doc, m_index, newId))) {
            if (std::optional<QString> error = m_index.flush())
                failure = SaveFailure{SaveFailure::Kind::Engine, *error};
            else if (!transaction.commit())
                failure = SaveFailure{SaveFailure::Kind::Engine, m_db.lastError()};
        }
        m_index.clear();
    }
    // The transaction object is gone by now, so the message box does not wait inside its scope.
    if (failure) {
        if (flags.interactive) prompter.error(failure->message.toStdString());
        return failure;
    }

    // Saving inserts a new row even for a stored game, so the number changes. The document must
    // carry the new one, as the next save removes the rows under it. After a failure it keeps its
    // old number and its modified flag.
    doc.setGameNumber(static_cast<int>(newId));
    doc.setModified(false);
    doc.positionAtEntry(doc.currentEntry());
    return std::nullopt;
}

std::optional<QString> GameStorage::deleteGame(std::int64_t gameId)
{
    // An ID without a row counts as success, since a DELETE that matches nothing is no engine
    // error.
    if (!m_db.execute(QStringLiteral(R"(DELETE FROM "Games" WHERE "GameID" = ?)"), {QVariant::fromValue(gameId)}))
        return m_db.lastError();
    return std::nullopt;
}

} // namespace cb
