/*
 * Moves one game between the library database and a GameDocument, and deletes games. Loading reads
 * the game row, then its comments and markers, and hands them to the document only when every read
 * has succeeded. Saving runs the writer, the index flush and the commit in that order inside one
 * transaction, and gives the document its number only afterwards. The load statements, the writer
 * and the index are members that live across calls, which is why the index is cleared around each
 * save. In results, an empty optional means success for load, save and delete, but failure for the
 * helpers that return data.
 */
#include "gamestorage.h"

#include "database.h"
#include "gamedocument.h"
#include "playernames.h"
#include "prompter.h"
#include "sessionflags.h"
#include "transaction.h"

#include <vector>

namespace cb {
namespace {

std::string toStd(const QVariant& value)
{
    return value.toString().toStdString();
}

// Notes and the move record are not looked at. A date of 0 counts as missing, which is also what
// load stores for a Null date, and a text made only of blanks counts as empty.
bool informationMissing(const GameInformation& info, int notSpecified)
{
    auto empty = [](const std::string& text) { return trimBlanks(text).empty(); };
    return empty(info.site) || empty(info.event) || info.date == 0 || empty(info.round) ||
           info.black == notSpecified || info.white == notSpecified || empty(info.result);
}

// The comment or marker rows of a game in number order (query: the statement of
// numberedRowsSql), cut where strict attachment stops: a row is taken by the entry with its
// number only while the numbers rise from 1 on, so the first row with a number below 1 or a
// repeated number ends the list. Rows beyond the last entry are left to the document, which
// attaches nothing to them.
std::optional<std::vector<NumberedText>> numberedRows(Database& db, QSqlQuery& query, std::int64_t gameId)
{
    // An empty optional means the statement failed; a game without rows gives an empty list
    // instead, so callers must keep the two apart.
    if (!db.run(query, {QVariant::fromValue(gameId)})) return std::nullopt;
    std::vector<NumberedText> rows;
    int previous = 0;
    while (query.next()) {
        const int number = query.value(0).toInt();
        // Gaps are kept and only a number that fails to rise stops the reading: 1, 3, 3, 7 gives 1
        // and 3, while a list starting at 0 gives nothing, because previous starts at 0.
        if (number <= previous) break;
        rows.push_back({number, toStd(query.value(1))});
        previous = number;
    }
    query.finish();
    return rows;
}

QString numberedRowsSql(const char* table, const char* field)
{
    // Table and field names cannot be bound as values, so they are put into the text quoted; the
    // game number stays a bound "?". The cut in numberedRows relies on this ordering.
    return QStringLiteral(R"(SELECT "Number", %1 FROM %2 WHERE "GameID" = ? ORDER BY "Number")")
        .arg(quotedName(field), quotedName(table));
}

} // namespace

const char* const GameStorage::MissingInformationWarning =
    "You are STRONGLY advised to provide as much game information as possible before saving, as this "
    "can subsequently be used for retrieving the game!";

// Writer and index are built on the same database that save opens its transaction on.
GameStorage::GameStorage(Database& db) : m_db(db), m_writer(db), m_index(db) {}

std::optional<int> GameStorage::notSpecifiedPlayer()
{
    return notSpecifiedPlayerId(m_db);
}

bool GameStorage::prepareLoad()
{
    // The statements are prepared on first use and then reused. If one of them failed, the next
    // call prepares all three again. The column order of the game statement is what load reads by
    // position, 0 to 10, so the two must change together.
    if (m_loadGame && m_loadComments && m_loadMarkers) return true;
    // The game row with the texts of its references and its players' names in one statement;
    // a key that names no row reads as Null, as the lookups give it.
    m_loadGame = m_db.prepare(
        QStringLiteral(R"(SELECT g."Date", g."Round/Game", g."Player1", g."Player2", g."Notes", )"
                       R"(g."Initial Position/Moves", e."Event Description", s."Site Description", )"
                       R"(r."Result Description", %1, %2 FROM "Games" g )"
                       R"(LEFT JOIN "Events" e ON e."EventID" = g."Event" )"
                       R"(LEFT JOIN "Sites" s ON s."SiteID" = g."Site" )"
                       R"(LEFT JOIN "Results" r ON r."ResultID" = g."Result" )"
                       R"(LEFT JOIN "Players" p1 ON p1."PlayerID" = g."Player1" )"
                       R"(LEFT JOIN "Players" p2 ON p2."PlayerID" = g."Player2" )"
                       R"(WHERE g."GameID" = ?)")
            .arg(playerNameExpression(QStringLiteral("p1")), playerNameExpression(QStringLiteral("p2"))));
    m_loadComments = m_db.prepare(numberedRowsSql("Move Comments", "Comment"));
    m_loadMarkers = m_db.prepare(numberedRowsSql("Move Qualities", "Quality"));
    return m_loadGame && m_loadComments && m_loadMarkers;
}

std::optional<QString> GameStorage::load(GameDocument& doc, std::int64_t gameId, int entryMark)
{
    if (!prepareLoad()) return m_db.lastError();
    QSqlQuery& row = *m_loadGame;
    if (!m_db.run(row, {QVariant::fromValue(gameId)})) return m_db.lastError();
    if (!row.next()) {
        row.finish();
        return QStringLiteral("Game #%1 is not in this library.").arg(gameId);
    }
    GameInformation info;
    info.date = row.value(0).isNull() ? 0 : row.value(0).toInt();
    info.round = toStd(row.value(1));
    const QVariant black = row.value(2);
    const QVariant white = row.value(3);
    info.notes = toStd(row.value(4));
    // Taken as bytes and later passed with its explicit size, so the record reaches the document
    // without a text conversion and a zero byte would not cut it short.
    const QByteArray record = row.value(5).toByteArray();
    info.event = toStd(row.value(6));
    info.site = toStd(row.value(7));
    info.result = toStd(row.value(8));
    const std::string blackName = toStd(row.value(9));
    const std::string whiteName = toStd(row.value(10));
    // All columns have been copied into locals by now, as the row's values cannot be read once the
    // query is finished.
    row.finish();

    const std::optional<int> notSpecified = notSpecifiedPlayerId(m_db);
    if (!notSpecified) return m_db.lastError();
    const auto comments = numberedRows(m_db, *m_loadComments, gameId);
    // Markers are read only if the comments were, so one test covers both failures and lastError
    // is asked before another statement runs.
    const auto markers = comments ? numberedRows(m_db, *m_loadMarkers, gameId) : std::nullopt;
    if (!markers) return m_db.lastError();

    // A Null reference becomes the not-specified player's ID, so the document holds an ID for both
    // sides.
    info.black = black.isNull() ? *notSpecified : black.toInt();
    info.white = white.isNull() ? *notSpecified : white.toInt();
    // The document keeps no name for the not-specified player; it shows "Not Specified".
    if (info.black != *notSpecified) info.blackName = blackName;
    if (info.white != *notSpecified) info.whiteName = whiteName;

    // The record is parsed before the other details are set, so a game that cannot be read returns
    // here without its number or information reaching the document.
    if (const std::optional<std::string> error =
            doc.readRecordText(std::string_view(record.constData(), static_cast<std::size_t>(record.size())),
                               *comments, *markers))
        return QStringLiteral("Game #%1 cannot be opened. %2").arg(gameId).arg(QString::fromStdString(*error));

    doc.setNotSpecifiedPlayer(*notSpecified);
    doc.setInformation(std::move(info));
    doc.setGameNumber(static_cast<int>(gameId));
    // Follows the setters, so that a freshly loaded game counts as unmodified whatever they did to
    // the flag.
    doc.setModified(false);
    // A mark outside 1 to moveCount is ignored without an error: with 40 entries, 0 and 41 both
    // leave the position as reading left it.
    if (entryMark > 0 && entryMark <= doc.moveCount()) doc.positionAtEntry(entryMark);
    return std::nullopt;
}

std::optional<SaveFailure> GameStorage::save(GameDocument& doc, Prompter& prompter, const SessionFlags& flags,
                                             const InformationHook& openInformation)
{
    // A game number of -1 stands for a game not yet stored, so later saves of the same game do not
    // warn. The warning does not stop the save, and the hook runs before the transaction so that
    // what it fills in is written too.
    if (doc.gameNumber() == -1 && flags.interactive &&
        informationMissing(doc.information(), doc.notSpecifiedPlayer())) {
        prompter.warning(MissingInformationWarning);
        if (openInformation) openInformation(doc);
    }

    std::optional<SaveFailure> failure;
    std::int64_t newId = -1;
    {
        // The block ends the transaction object's life before any error is shown, so it is not
        // held while the user reads the message.
        Transaction transaction(m_db);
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
    if (failure) {
        if (flags.interactive) prompter.error(failure->message.toStdString());
        return failure;
    }

    // Reached only after the commit, so on failure this method leaves the document's number and
    // modified flag alone and the save can be tried again.
    doc.setGameNumber(static_cast<int>(newId));
    doc.setModified(false);
    doc.positionAtEntry(doc.currentEntry());
    return std::nullopt;
}

std::optional<QString> GameStorage::deleteGame(std::int64_t gameId)
{
    // A number that matches no game is not an error, since a delete that finds no row still
    // succeeds.
    if (!m_db.execute(QStringLiteral(R"(DELETE FROM "Games" WHERE "GameID" = ?)"), {QVariant::fromValue(gameId)}))
        return m_db.lastError();
    return std::nullopt;
}

} // namespace cb
