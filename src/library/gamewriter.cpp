/*
 * Stores games as database rows in one of two ways, settled when the first write() prepares the
 * statements. In the direct way a game's lookups, inserts and deletions run at once. In the
 * gathering way write() takes a number from a block drawn beforehand and appends the rows to
 * buffers, which writeGathered() later copies to the server and merges into "Games" through a
 * staging table. Either way the position codes go to the index last, after the steps that can
 * fail. The caller owns the transaction and must have the gathered rows written before it commits.
 */
#include "gamewriter.h"

#include "database.h"
#include "gamedocument.h"
#include "openingnames.h"
#include "positionindex.h"
#include "stagingtable.h"

#include <algorithm>
#include <utility>

namespace cb {
namespace {

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// Draws as many sequence numbers as the bound value says in one round trip. The outer ORDER BY
// makes the block rise, which nextGatheredId() relies on when it hands the numbers out from front
// to back.
const QString DrawNumbers =
    QStringLiteral(R"(SELECT n FROM (SELECT nextval(pg_get_serial_sequence('"Games"', 'GameID')) AS n )"
                   "FROM generate_series(1, ?)) AS drawn ORDER BY n");

} // namespace

GameMoveParts GameMoveParts::of(const GameDocument& doc)
{
    GameMoveParts parts;
    parts.refusal = doc.recordText(parts.record);
    // With a refusal the codes stay empty; write() tests the refusal before it uses either the
    // record or the codes.
    if (!parts.refusal) parts.codes = doc.codesAfterEntries();
    if (const NamedOpening* opening = openingOfGame(doc)) parts.opening = opening->id;
    return parts;
}

GameWriter::GameWriter(Database& db, Keys keys) : m_db(db), m_keys(keys) {}

bool GameWriter::gathers() const
{
    // All three must hold: a run that remembers its keys, a server rather than a library file, and
    // a connection that can copy rows in bulk. Otherwise write() runs its statements game by game.
    return m_keys == Keys::RememberedForTheRun && m_db.onServer() && canCopy(m_db.connection());
}

void GameWriter::forgetKeys()
{
    // Only the remembered keys go; the prepared queries stay usable, so the next save looks its
    // texts up again without preparing anything.
    for (KeyLookup* lookup : {&m_site, &m_event, &m_result}) lookup->found.clear();
}

// Takes its message from the database's last error, so a step that fails outside the database's
// own calls must first record its message there with noteFailure(), as the draws through the side
// connection do.
std::optional<SaveFailure> GameWriter::engineFailure() const
{
    return SaveFailure{SaveFailure::Kind::Engine, m_db.lastError()};
}

// Of kind Refused, not Engine: the transaction is still usable and a run can go on with its next
// game.
SaveFailure GameWriter::indexFull()
{
    return SaveFailure{SaveFailure::Kind::Refused,
                       QStringLiteral("This game cannot be saved: the library has given out all %1 game "
                                      "numbers that its position index can hold.")
                           .arg(PositionIndex::MaxGameId)};
}

bool GameWriter::prepare()
{
    // m_game doubles as the mark that everything is prepared. It is assigned at the very end, so
    // an attempt that fails halfway leaves it null and the next save prepares everything anew.
    if (m_game) return true;
    auto statement = [this](const QString& sql) -> std::unique_ptr<EngineStatement> {
        auto prepared = std::make_unique<EngineStatement>(m_db, sql);
        if (!prepared->ok()) return nullptr;
        return prepared;
    };
    // The references are found by their texts as the lookups do, but an engine error here must
    // end the save instead of storing Null, so these are checked statements of their own.
    auto keyQuery = [&](const char* key, const char* table, const char* field) {
        // Several rows may hold the same text; ordering by the key and taking one row makes the
        // lowest key win, the same choice min() makes in the merge of gathered games.
        return statement(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1 LIMIT 1")
                             .arg(quotedName(key), quotedName(table), quotedName(field)));
    };
    m_site.query = keyQuery("SiteID", "Sites", "Site Description");
    m_event.query = keyQuery("EventID", "Events", "Event Description");
    m_result.query = keyQuery("ResultID", "Results", "Result Description");
    // A server hands the new row's key back with the insert, which saves asking for it after.
    auto game = statement(QStringLiteral(
        R"(INSERT INTO "Games" ("Source", "Site", "Event", "Date", "Round/Game", "Player1", "Player2", )"
        R"("Result", "Notes", "Initial Position/Moves", "Opening") VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))") +
        (m_db.onServer() ? QStringLiteral(R"( RETURNING "GameID")") : QString()));
    m_comment =
        statement(QStringLiteral(R"(INSERT INTO "Move Comments" ("GameID", "Number", "Comment") VALUES (?, ?, ?))"));
    m_marker =
        statement(QStringLiteral(R"(INSERT INTO "Move Qualities" ("GameID", "Number", "Quality") VALUES (?, ?, ?))"));
    // The new "Games" statement is still in a local here, so a failure of any of the others leaves
    // m_game unset.
    if (!m_site.query || !m_event.query || !m_result.query || !game || !m_comment || !m_marker) return false;
    m_gather = gathers();
    if (m_gather) {
        // Without a side connection the numbers are drawn by a prepared statement on the run's own
        // connection; the run then waits for each block, as none can be drawn ahead.
        m_numberSide = SideConnection::open(m_db.connection());
        if (!m_numberSide) {
            m_drawNumbers = m_db.prepare(DrawNumbers);
            if (!m_drawNumbers) return false;
        }
    }
    m_game = std::move(game);
    return true;
}

std::optional<std::int64_t> GameWriter::nextGatheredId()
{
    // At the first call both sides are 0, so the first block is drawn here too.
    if (m_nextNumber == m_numbers.size() && !drawNumbers()) return std::nullopt;
    // Asks for the next block early. With a block of 512, the call that finds 256 numbers used
    // sends the draw, and the other 256 are handed out while the server works. Blocks of 64, 128
    // and 256 are too small for this and are simply used up. m_drawOnItsWay keeps a second draw
    // from being sent meanwhile.
    if (m_numberSide && !m_drawOnItsWay && m_numbers.size() >= MaxNumberBlock / 2 &&
        2 * m_nextNumber >= m_numbers.size() && !sendDraw())
        return std::nullopt;
    return m_numbers[m_nextNumber++];
}

bool GameWriter::sendDraw()
{
    if (const std::optional<QString> failure = m_numberSide->send({DrawNumbers, {m_blockSize}}))
        return m_db.noteFailure(*failure, DrawNumbers);
    m_drawOnItsWay = true;
    // Doubled after the send, so the size applies to the following block: 64, 128, 256, 512, then
    // 1024 for the rest of the run.
    m_blockSize = std::min(2 * m_blockSize, MaxNumberBlock);
    return true;
}

// Must be called only when the current block is used up, since it discards what is left of it
// before fetching the next.
bool GameWriter::drawNumbers()
{
    m_numbers.clear();
    m_nextNumber = 0;
    if (m_numberSide) {
        // A draw sent ahead is simply collected; otherwise one is sent now and waited for.
        if (!m_drawOnItsWay && !sendDraw()) return false;
        // Cleared before the answer is read, so that after a failed read a later call sends a new
        // draw instead of waiting for one that is gone.
        m_drawOnItsWay = false;
        if (const std::optional<QString> failure = m_numberSide->receiveIntegers(m_numbers))
            return m_db.noteFailure(*failure, DrawNumbers);
    } else {
        if (!m_db.run(*m_drawNumbers, {m_blockSize})) return false;
        while (m_drawNumbers->next()) m_numbers.push_back(m_drawNumbers->value(0).toLongLong());
        // Releases the result, as the same prepared statement is run again for the next block.
        m_drawNumbers->finish();
        m_blockSize = std::min(2 * m_blockSize, MaxNumberBlock);
    }
    // An empty block must count as a failure, because nextGatheredId() indexes into the block
    // right after a successful draw.
    if (m_numbers.empty())
        return m_db.noteFailure(QStringLiteral("The server gave no game numbers"), QStringLiteral("nextval"));
    return true;
}

// Appends one "Games" row and the numbered rows to the buffers without touching the database. The
// values go in by position, so their order must match the column list in writeGatheredRows():
// Black is "Player1" and White "Player2".
void GameWriter::gather(const GameDocument& doc, std::int64_t id, const GameMoveParts& parts)
{
    const GameInformation& info = doc.information();
    m_games.integer(id);
    m_games.text(info.site);
    m_games.text(info.event);
    m_games.integer(info.date);
    m_games.text(info.round);
    m_games.integer(info.black);
    m_games.integer(info.white);
    // Stays set once any gathered game has a key below zero, until dropGathered(); it decides
    // whether the merge joins the table of provisional players.
    m_provisionalPlayers = m_provisionalPlayers || info.black < 0 || info.white < 0;
    m_games.text(info.result);
    m_games.text(info.notes);
    m_games.bytes(parts.record);
    m_games.integer(parts.opening);
    m_games.endRow();
    const GameTree& moves = doc.moves();
    for (int n = 1; n <= moves.moveCount(); ++n) {
        const MoveEntry& e = moves.entry(n);
        for (auto [rows, text] : {std::pair{&m_comments, &e.comment}, std::pair{&m_markers, &e.marker}}) {
            // An empty comment or marker gets no row, as in writeNumbered().
            if (text->empty()) continue;
            rows->integer(id);
            rows->integer(n);
            rows->text(*text);
            rows->endRow();
        }
    }
}

// The games go through a table of the session's own (gone when it ends, emptied by every
// commit) with the texts of their site, event and result, whose keys the merge into "Games"
// finds as the lookups of a single save do (the lowest key of a row with that text, Null when
// none has it): the reference rows the run adds are written in the same flush, just before.
const QString GameWriter::Staging = QStringLiteral("Games Staging");

// The provisional player keys of a flush and the keys they stand for, in a table of the
// session's own like the games' (gone when it ends, emptied by every commit).
const QString GameWriter::ProvisionalPlayers = QStringLiteral("Players Staging");

// Must run in the same transaction as the merge that reads the table, since a commit empties it.
// Each provisional key may appear only once: it is the table's primary key, and a repeated one
// fails the copy.
std::optional<QString> GameWriter::writeProvisionalPlayers(Database& db, const std::vector<std::pair<int, int>>& keys)
{
    if (std::optional<QString> failure = makeStagingTable(
            db, ProvisionalPlayers, QStringLiteral(R"("Provisional" INTEGER PRIMARY KEY, "PlayerID" INTEGER)")))
        return failure;
    CopyTextRows rows;
    for (const auto& [provisional, key] : keys) {
        rows.integer(provisional);
        rows.integer(key);
        rows.endRow();
    }
    if (db.injectedFailure()) return db.lastError();
    std::optional<QString> failure =
        copyText(db.connection(), ProvisionalPlayers, {QStringLiteral("Provisional"), QStringLiteral("PlayerID")}, rows);
    if (failure) db.noteFailure(*failure, QStringLiteral("COPY %1").arg(quotedName(ProvisionalPlayers)));
    return failure;
}

std::optional<QString> GameWriter::writeGathered(const std::function<std::optional<QString>()>& beforeInsert)
{
    std::optional<QString> failure = writeGatheredRows(beforeInsert);
    // The buffers are emptied on failure as well, so games of a flush that failed are not written
    // again by a later one.
    dropGathered();
    return failure;
}

std::optional<QString> GameWriter::writeGatheredRows(const std::function<std::optional<QString>()>& beforeInsert)
{
    // What an earlier call sent ahead has run by now.
    if (std::optional<QString> failure = m_db.awaitAhead()) return failure;
    // With no game gathered the callback still runs, as it may have rows of its own to write.
    if (m_games.count() == 0) return beforeInsert ? beforeInsert() : std::nullopt;
    const QString staging = quotedName(Staging);
    auto copy = [this](const QString& table, const QStringList& columns, const CopyTextRows& rows) {
        if (m_db.injectedFailure()) return std::optional<QString>(m_db.lastError());
        std::optional<QString> failure = copyText(m_db.connection(), table, columns, rows);
        if (failure) m_db.noteFailure(*failure, QStringLiteral("COPY %1").arg(quotedName(table)));
        return failure;
    };
    if (std::optional<QString> failure =
            makeStagingTable(m_db, Staging,
                             QStringLiteral(R"("GameID" INTEGER, "Site" TEXT, "Event" TEXT, "Date" INTEGER, )"
                                            R"("Round/Game" TEXT, "Player1" INTEGER, "Player2" INTEGER, )"
                                            R"("Result" TEXT, "Notes" TEXT, "Initial Position/Moves" %1, )"
                                            R"("Opening" INTEGER)")
                                 .arg(m_db.dialect().byteString)))
        return failure;
    // Same order as the values appended in gather(); a column added or moved here must change
    // there too.
    const QStringList columns{QStringLiteral("GameID"), QStringLiteral("Site"), QStringLiteral("Event"),
                              QStringLiteral("Date"), QStringLiteral("Round/Game"), QStringLiteral("Player1"),
                              QStringLiteral("Player2"), QStringLiteral("Result"), QStringLiteral("Notes"),
                              QStringLiteral("Initial Position/Moves"), QStringLiteral("Opening")};
    if (std::optional<QString> failure = copy(Staging, columns, m_games)) return failure;
    // Each text's key as the lowest key of the rows holding it, found for the texts of the flush
    // together: a lookup per game of the lowest key with a text is planned by a server that
    // has not yet counted the rows the run added as a walk through the table in key order.
    auto keys = [&](const char* alias, const char* key, const char* table, const char* field, const char* text) {
        // Grouping gives at most one row per text, so the join cannot double a game, and LEFT JOIN
        // keeps a game whose text has no row, with a Null key. If "Sites" holds the same
        // description under keys 4 and 9, the games with that site get 4.
        return QStringLiteral("LEFT JOIN (SELECT %3 AS d, min(%2) AS k FROM %4 WHERE %3 IN (SELECT %5 FROM %6) "
                              "GROUP BY %3) %1 ON %1.d = g.%5")
            .arg(QLatin1String(alias), quotedName(key), quotedName(field), quotedName(table),
                 quotedName(text), staging);
    };
    // A provisional player key is replaced by the key it stands for.
    QString players = QStringLiteral(R"(g."Player1", g."Player2")");
    QString playerJoins;
    // The extra joins are made only when needed, since the table of provisional players may not
    // exist otherwise. With the pair (-3, 57) written there, a game whose "Player1" is -3 is
    // stored with 57, while keys from 0 up pass unchanged.
    if (m_provisionalPlayers) {
        players = QStringLiteral(R"(CASE WHEN g."Player1" < 0 THEN p1."PlayerID" ELSE g."Player1" END, )"
                                 R"(CASE WHEN g."Player2" < 0 THEN p2."PlayerID" ELSE g."Player2" END)");
        const QString provisional = quotedName(ProvisionalPlayers);
        playerJoins = QStringLiteral(R"(LEFT JOIN %1 p1 ON p1."Provisional" = g."Player1" )"
                                     R"(LEFT JOIN %1 p2 ON p2."Provisional" = g."Player2")")
                          .arg(provisional);
    }
    const QStringList numbered{QStringLiteral("GameID"), QStringLiteral("Number")};
    // These rows go straight to their final tables: they already carry the drawn GameID and need
    // no text turned into a key.
    if (std::optional<QString> failure =
            copy(QStringLiteral("Move Comments"), numbered + QStringList{QStringLiteral("Comment")}, m_comments))
        return failure;
    if (std::optional<QString> failure =
            copy(QStringLiteral("Move Qualities"), numbered + QStringList{QStringLiteral("Quality")}, m_markers))
        return failure;
    const QString insert =
        QStringLiteral(R"(INSERT INTO "Games" ("GameID", "Source", "Site", "Event", "Date", "Round/Game", )"
                       R"("Player1", "Player2", "Result", "Notes", "Initial Position/Moves", "Opening") )"
                       R"(SELECT g."GameID", 0, s.k, e.k, g."Date", g."Round/Game", %5, )"
                       R"(r.k, g."Notes", g."Initial Position/Moves", g."Opening" FROM %1 g %2 %3 %4 %6 ORDER BY g."GameID")")
            .arg(staging, keys("s", "SiteID", "Sites", "Site Description", "Site"),
                 keys("e", "EventID", "Events", "Event Description", "Event"),
                 keys("r", "ResultID", "Results", "Result Description", "Result"), players, playerJoins);
    // The insert has only been composed so far. The callback runs before it is executed so that
    // reference rows and player keys written by the callback are there for the joins to find.
    if (beforeInsert) {
        if (std::optional<QString> failure = beforeInsert()) return failure;
    }
    // The rows of games saved again go once the games' rows are in.
    if (m_voided.empty()) {
        if (!m_db.sendAhead(insert)) return m_db.lastError();
        return std::nullopt;
    }
    // removeOld() also takes the comment and marker rows copied above. Run before this insert, it
    // would find no "Games" row, and the earlier save would stay beside the later one.
    if (!m_db.execute(insert)) return m_db.lastError();
    for (const std::int64_t id : m_voided) {
        if (!removeOld(id)) return m_db.lastError();
    }
    return std::nullopt;
}

// The drawn number block is kept: its unused numbers are still valid for the next games, even
// after a rollback.
void GameWriter::dropGathered()
{
    m_provisionalPlayers = false;
    m_gatheredIds.clear();
    m_voided.clear();
    m_games.clear();
    m_comments.clear();
    m_markers.clear();
}

// Two kinds of nothing come back: an empty optional is an engine error and must end the save,
// while a Null key inside the optional means that no row has the text and is stored as Null.
std::optional<QVariant> GameWriter::keyOfText(KeyLookup& lookup, const std::string& text)
{
    if (const auto known = lookup.found.find(text); known != lookup.found.end()) return known->second;
    QVariant key;
    if (!lookup.query->run({EngineStatement::Value::text(text)}, &key)) return std::nullopt;
    // An empty text is remembered when it finds nothing as well: an import adds no row for it.
    if (m_keys == Keys::RememberedForTheRun && (!key.isNull() || text.empty())) lookup.found.emplace(text, key);
    return key;
}

bool GameWriter::writeNumbered(EngineStatement& query, std::int64_t id, int number, const std::string& text)
{
    using Value = EngineStatement::Value;
    // An empty text counts as success without running a statement, so callers need not test for
    // it.
    return text.empty() || query.run({Value::of(id), Value::of(number), Value::text(text)});
}

bool GameWriter::removeOld(std::int64_t oldId)
{
    // -1 stands for a document without a former number, which has no rows to remove. For other
    // numbers, deleting rows that do not exist is no error.
    if (oldId == -1) return true;
    for (const char* table : {"Move Comments", "Move Qualities", "Games"}) {
        if (!m_db.execute(QStringLiteral("DELETE FROM %1 WHERE \"GameID\" = ?").arg(quotedName(table)),
                          {QVariant::fromValue(oldId)}))
            return false;
    }
    return true;
}

std::optional<SaveFailure> GameWriter::write(const GameDocument& doc, PositionIndex& index, std::int64_t& newId,
                                             const GameMoveParts* parts)
{
    std::optional<GameMoveParts> made;
    // The parts made here live in the local optional, so the pointer stays valid to the end of the
    // function.
    if (!parts) parts = &made.emplace(GameMoveParts::of(doc));
    // Refused before anything is prepared, drawn or written, so the library is untouched.
    if (parts->refusal) return SaveFailure{SaveFailure::Kind::Refused, fromStd(*parts->refusal)};
    const std::string& record = parts->record;
    if (!prepare()) return engineFailure();

    if (m_gather) {
        const std::optional<std::int64_t> id = nextGatheredId();
        if (!id) return engineFailure();
        // Tested before the former rows are removed and before anything is gathered, so a refused
        // game keeps its stored rows. The drawn number is used up all the same.
        if (*id > PositionIndex::MaxGameId) return indexFull();
        // A game saved again before its rows were written loses them once they are.
        if (m_gatheredIds.count(doc.gameNumber()) > 0)
            m_voided.push_back(doc.gameNumber());
        else if (!removeOld(doc.gameNumber()))
            return engineFailure();
        gather(doc, *id, *parts);
        m_gatheredIds.insert(*id);
        index.add(*id, parts->codes);
        newId = *id;
        return std::nullopt;
    }

    const GameInformation& info = doc.information();
    // Each lookup runs only if the one before succeeded, so an engine error in any of them leaves
    // result empty and the single test below covers all three.
    const std::optional<QVariant> site = keyOfText(m_site, info.site);
    const std::optional<QVariant> event = site ? keyOfText(m_event, info.event) : std::nullopt;
    const std::optional<QVariant> result = event ? keyOfText(m_result, info.result) : std::nullopt;
    if (!result) return engineFailure();

    using Value = EngineStatement::Value;
    QVariant returned;
    // The values are bound by position in the column order of the insert in prepare(). On a server
    // the statement returns a row with the new key, which is read into returned; a library file is
    // asked for its last inserted key instead.
    if (!m_game->run({Value::key(*site), Value::key(*event), Value::of(info.date), Value::text(info.round),
                      Value::of(info.black), Value::of(info.white), Value::key(*result), Value::text(info.notes),
                      Value::blob(record), Value::of(parts->opening)},
                     m_db.onServer() ? &returned : nullptr))
        return engineFailure();
    const std::int64_t id = m_db.onServer() ? returned.toLongLong() : m_game->lastInsertId();
    if (id > PositionIndex::MaxGameId) {
        // Here the number is known only after the insert, so the row has to be taken out again.
        // Its comments and markers are not written yet and the former rows still stand, so nothing
        // else needs undoing.
        if (!m_db.execute(QStringLiteral(R"(DELETE FROM "Games" WHERE "GameID" = ?)"), {QVariant::fromValue(id)}))
            return engineFailure();
        return indexFull();
    }

    const GameTree& moves = doc.moves();
    for (int n = 1; n <= moves.moveCount(); ++n) {
        const MoveEntry& e = moves.entry(n);
        if (!writeNumbered(*m_comment, id, n, e.comment) || !writeNumbered(*m_marker, id, n, e.marker))
            return engineFailure();
    }
    // The former rows go only after the new ones are in. Their "Positions" entries are not
    // touched.
    if (!removeOld(doc.gameNumber())) return engineFailure();

    // The entries are added last, so a refusal or failure above leaves none in the index for a
    // game that was not stored, and newId is set only on success.
    index.add(id, parts->codes);
    newId = id;
    return std::nullopt;
}

} // namespace cb
