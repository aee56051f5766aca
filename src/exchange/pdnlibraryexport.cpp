/*
 * Turns stored games into PDN text, for the whole library or for a given list. Both ways end in
 * the same step: a game's row, comments and markers become one export input, which is formatted
 * and handed to the target. For the whole library, three result sets are walked side by side, and
 * their shared ascending order by GameID is what matches the rows. For a list, three prepared
 * statements run again for each game. A game that cannot be read is counted and passed over, while
 * an engine error or a failed write ends the export.
 */
#include "pdnlibraryexport.h"

#include "checkerfont.h"
#include "database.h"
#include "exportgametext.h"
#include "gamedocument.h"
#include "gameexport.h"
#include "playernames.h"
#include "prompter.h"
#include "sessionflags.h"
#include "silentprompter.h"

#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <span>

namespace cb {
namespace {

// GameReader::read takes these columns by position, so their order here and the indexes there must
// change together. The left joins keep a game whose event, site, result or player row is missing;
// those columns then come back null.
QString gamesStatement(bool oneGame)
{
    // Two pieces use the sql delimiter because the column name ending in (s) is followed by a
    // quote, which would end a plain raw string.
    return QStringLiteral(R"(SELECT g."GameID", e."Event Description", s."Site Description", g."Date", )"
                          R"(g."Round/Game", g."Player1", g."Player2", r."Result Description", )"
                          R"sql(g."Initial Position/Moves", pb."Last Name", pb."First Name(s)", pw."Last Name", )sql"
                          R"sql(pw."First Name(s)" FROM "Games" g )sql"
                          R"(LEFT JOIN "Events" e ON e."EventID" = g."Event" )"
                          R"(LEFT JOIN "Sites" s ON s."SiteID" = g."Site" )"
                          R"(LEFT JOIN "Results" r ON r."ResultID" = g."Result" )"
                          R"(LEFT JOIN "Players" pb ON pb."PlayerID" = g."Player1" )"
                          R"(LEFT JOIN "Players" pw ON pw."PlayerID" = g."Player2" )") +
           (oneGame ? QStringLiteral(R"(WHERE g."GameID" = ?)") : QStringLiteral(R"(ORDER BY g."GameID")"));
}

// Both forms sort by Number, since NumberedRows::take drops what follows a number that does not
// rise.
QString numberedStatement(const char* table, const char* field, bool oneGame)
{
    return QStringLiteral(R"(SELECT "GameID", "Number", %1 FROM %2 )")
               .arg(quotedName(QLatin1String(field)), quotedName(QLatin1String(table))) +
           (oneGame ? QStringLiteral(R"(WHERE "GameID" = ? ORDER BY "Number")")
                    : QStringLiteral(R"(ORDER BY "GameID", "Number")"));
}

std::string text(const QVariant& value)
{
    return value.isNull() ? std::string() : value.toString().toStdString();
}

// The comment or marker rows of one game out of a query in game order, as a stored game takes
// them: in number order, up to a number that is not above the one before (a number below 1
// included).
class NumberedRows {
public:
    // query stays the caller's and must outlive this.
    explicit NumberedRows(QSqlQuery& query) : m_query(query) { advance(); }

    // Games must be asked for in ascending order: rows of lower games are skipped for good, and a
    // row of a higher game stays current for a later call. Numbers 1, 3, 3, 4 give rows 1 and 3:
    // the second 3 ends the attaching, so 4 is left out too.
    std::vector<NumberedText> take(std::int64_t game)
    {
        std::vector<NumberedText> rows;
        while (m_has && m_game < game) advance();
        // Starting from 0 makes a first number of 0 or less, or a null one, which reads as 0, end
        // the attaching at once.
        int previous = 0;
        bool attaching = true;
        while (m_has && m_game == game) {
            const int number = m_query.value(1).toInt();
            if (number <= previous) attaching = false;
            if (attaching) rows.push_back({number, text(m_query.value(2))});
            previous = number;
            advance();
        }
        return rows;
    }
    bool failed() const { return m_failed; }

private:
    // At the end m_game keeps its old value, so m_has has to be tested before it. next() is false
    // both at the end and on an error; only lastError() tells them apart.
    void advance()
    {
        m_has = m_query.next();
        if (m_has) m_game = m_query.value(0).toLongLong();
        else if (m_query.lastError().isValid()) m_failed = true;
    }

    QSqlQuery& m_query;
    bool m_has = false;
    bool m_failed = false;
    std::int64_t m_game = 0;
};

// The game of one row of gamesStatement as the export's input.
class GameReader {
public:
    GameReader(Database& db, int notSpecified) : m_db(db), m_notSpecified(notSpecified)
    {
        m_flags.interactive = false;
    }

    // Reads the row's game; the message when it cannot be exported.
    std::optional<QString> read(const QSqlQuery& row, std::span<const NumberedText> comments,
                                std::span<const NumberedText> markers, GameExportInput& out)
    {
        // The indexes are the column positions in gamesStatement.
        const std::int64_t id = row.value(0).toLongLong();
        const QByteArray record = row.value(8).toByteArray();
        GameDocument doc(m_prompter, m_flags);
        if (const std::optional<std::string> error = doc.readRecordText(
                std::string_view(record.constData(), static_cast<std::size_t>(record.size())), comments, markers))
            return QStringLiteral("Game #%1 cannot be exported. %2").arg(id).arg(QString::fromStdString(*error));

        GameExportInput input;
        input.event = text(row.value(1));
        input.site = text(row.value(2));
        input.date = row.value(3).isNull() ? 0 : row.value(3).toInt();
        input.round = text(row.value(4));
        // A null player counts as the not specified one: if that ID is 1, a null Player1 gives
        // black 1 and blackSpecified false.
        const int black = row.value(5).isNull() ? m_notSpecified : row.value(5).toInt();
        const int white = row.value(6).isNull() ? m_notSpecified : row.value(6).toInt();
        input.blackSpecified = black != m_notSpecified;
        input.whiteSpecified = white != m_notSpecified;
        input.blackName = pdnPlayerName(text(row.value(9)), text(row.value(10)));
        input.whiteName = pdnPlayerName(text(row.value(11)), text(row.value(12)));
        input.result = text(row.value(7));
        if (std::optional<QString> error = fundamental(input.result, input.fundamentalResult))
            return QStringLiteral("Game #%1 cannot be exported. %2").arg(id).arg(*error);
        // The start position is handed over only when the game departs from the standard start;
        // otherwise input.start keeps its default.
        if (doc.startSide() != StandardStartSide) input.start = doc.startPosition();
        const std::vector<std::string> texts = standardMoveTexts(doc);
        const GameTree& moves = doc.moves();
        input.moves.reserve(texts.size());
        // Moves count from 1 and their texts from 0, so move 1 takes texts[0].
        for (int n = 1; n <= moves.moveCount(); ++n) {
            const MoveEntry& e = moves.entry(n);
            input.moves.push_back({texts[static_cast<std::size_t>(n - 1)], e.marker, e.comment, e.level, false});
        }
        // Assigned only here, so a game that fails leaves out untouched.
        out = std::move(input);
        return std::nullopt;
    }

private:
    // The few result texts of a library, each looked up once.
    std::optional<QString> fundamental(const std::string& result, std::string& out)
    {
        if (const auto found = m_fundamental.find(result); found != m_fundamental.end()) {
            out = found->second;
            return std::nullopt;
        }
        // A failed lookup is not kept, so the next game with the same result asks again.
        if (std::optional<QString> error = fundamentalResult(m_db, result, out)) return error;
        m_fundamental.emplace(result, out);
        return std::nullopt;
    }

    Database& m_db;
    int m_notSpecified;
    SilentPrompter m_prompter;
    SessionFlags m_flags;
    std::map<std::string, std::string> m_fundamental;
};

} // namespace

// target.write must be set; report and keepGoing may be empty.
PdnExportSummary exportLibraryPdn(Database& db, const std::vector<std::int64_t>* games,
                                  const PdnExportTarget& target)
{
    PdnExportSummary summary;
    const std::optional<int> notSpecified = notSpecifiedPlayerId(db);
    if (!notSpecified) {
        summary.error = db.lastError();
        return summary;
    }
    GameReader reader(db, *notSpecified);
    GameExportOptions options;
    options.standardForm = true;
    const CheckerFont font;
    // Counts written and failed games alike, as keepGoing is told both.
    int handled = 0;

    // Writes one game; false when the export must end.
    const auto writeGame = [&](const QSqlQuery& row, std::span<const NumberedText> comments,
                               std::span<const NumberedText> markers) {
        GameExportInput input;
        // A game that fails here still returns true below unless keepGoing objects, so the loop
        // goes on.
        if (const std::optional<QString> error = reader.read(row, comments, markers, input)) {
            ++summary.failed;
            if (target.report) target.report(error->toStdString());
        } else if (!target.write(exportGameText(input, options, font) + "\r\n")) {
            summary.error = QStringLiteral("The file cannot be written.");
            return false;
        } else {
            ++summary.written;
        }
        ++handled;
        // Also asked after the last game, so stopped can be set when no game was left.
        if (target.keepGoing && !target.keepGoing(handled)) {
            summary.stopped = true;
            return false;
        }
        return true;
    };

    if (!games) {
        std::optional<QSqlQuery> rows = db.select(gamesStatement(false));
        std::optional<QSqlQuery> comments = db.select(numberedStatement("Move Comments", "Comment", false));
        std::optional<QSqlQuery> markers = db.select(numberedStatement("Move Qualities", "Quality", false));
        if (!rows || !comments || !markers) {
            summary.error = db.lastError();
            return summary;
        }
        // The constructor already reads the first row, so the query must have been run before.
        NumberedRows commentRows(*comments);
        NumberedRows markerRows(*markers);
        while (rows->next()) {
            const std::int64_t id = rows->value(0).toLongLong();
            const std::vector<NumberedText> c = commentRows.take(id);
            const std::vector<NumberedText> m = markerRows.take(id);
            if (!writeGame(*rows, c, m)) return summary;
        }
        // The loop ends in the same way on an error as after the last row, so the errors are
        // looked at afterwards.
        if (rows->lastError().isValid() || commentRows.failed() || markerRows.failed())
            summary.error = rows->lastError().isValid() ? rows->lastError().text() : db.lastError();
        return summary;
    }

    // Prepared once, run for every listed game.
    std::optional<QSqlQuery> row = db.prepare(gamesStatement(true));
    std::optional<QSqlQuery> comments = db.prepare(numberedStatement("Move Comments", "Comment", true));
    std::optional<QSqlQuery> markers = db.prepare(numberedStatement("Move Qualities", "Quality", true));
    if (!row || !comments || !markers) {
        summary.error = db.lastError();
        return summary;
    }
    // The list is followed as it stands: an ID listed twice is exported twice, and an empty list
    // writes nothing and is no error.
    for (const std::int64_t id : *games) {
        const QVariantList key{QVariant::fromValue(id)};
        if (!db.run(*row, key) || !db.run(*comments, key) || !db.run(*markers, key)) {
            summary.error = db.lastError();
            return summary;
        }
        if (!row->next()) {
            ++summary.failed;
            if (target.report) target.report(QStringLiteral("Game #%1 is not in this library.").arg(id).toStdString());
            ++handled;
            if (target.keepGoing && !target.keepGoing(handled)) {
                summary.stopped = true;
                return summary;
            }
            continue;
        }
        // A new NumberedRows for each game is needed because the statement has just been run again
        // and its first row must be fetched.
        const std::vector<NumberedText> c = NumberedRows(*comments).take(id);
        const std::vector<NumberedText> m = NumberedRows(*markers).take(id);
        if (!writeGame(*row, c, m)) return summary;
    }
    return summary;
}

} // namespace cb
