/*
 * Stores a game as new rows and then removes the rows of its former number. The game row comes
 * first because its key numbers the comment and marker rows; the positions go to the index at the
 * end. No transaction is opened here, so the caller must hold one, or a failure midway leaves part
 * of a game behind. The statements are prepared at the first write and used again.
 */
#include "gamewriter.h"

#include "database.h"
#include "gamedocument.h"
#include "positionindex.h"

namespace cb {
namespace {

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

GameWriter::GameWriter(Database& db, Keys keys) : m_db(db), m_keys(keys) {}

// Drops the remembered keys but keeps the prepared statements. A remembered key is used without
// asking the library, so this is needed once the sites, events or results may have changed.
void GameWriter::forgetKeys()
{
    for (KeyLookup* lookup : {&m_site, &m_event, &m_result}) lookup->found.clear();
}

// Reports the database's most recent error, so it belongs directly after the failed step, before
// another failure replaces the text.
std::optional<SaveFailure> GameWriter::engineFailure() const
{
    return SaveFailure{SaveFailure::Kind::Engine, m_db.lastError()};
}

bool GameWriter::prepare()
{
    if (m_game) return true;
    auto statement = [this](const QString& sql) -> std::unique_ptr<EngineStatement> {
        auto prepared = std::make_unique<EngineStatement>(m_db, sql);
        if (!prepared->ok()) return nullptr;
        return prepared;
    };
    // The references are found by their texts as the lookups do, but an engine error here must
    // end the save instead of storing Null, so these are checked statements of their own.
    auto keyQuery = [&](const char* key, const char* table, const char* field) {
        // When a text occurs twice, say under keys 4 and 9, the lowest key is taken, so the choice
        // does not depend on the engine's row order.
        return statement(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1 LIMIT 1")
                             .arg(Database::quoted(key), Database::quoted(table), Database::quoted(field)));
    };
    m_site.query = keyQuery("SiteID", "Sites", "Site Description");
    m_event.query = keyQuery("EventID", "Events", "Event Description");
    m_result.query = keyQuery("ResultID", "Results", "Result Description");
    // A server hands the new row's key back with the insert, which saves asking for it after.
    auto game = statement(QStringLiteral(
        R"(INSERT INTO "Games" ("Source", "Site", "Event", "Date", "Round/Game", "Player1", "Player2", )"
        R"("Result", "Notes", "Initial Position/Moves") VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?))") +
        (m_db.onServer() ? QStringLiteral(R"( RETURNING "GameID")") : QString()));
    m_comment =
        statement(QStringLiteral(R"(INSERT INTO "Move Comments" ("GameID", "Number", "Comment") VALUES (?, ?, ?))"));
    m_marker =
        statement(QStringLiteral(R"(INSERT INTO "Move Qualities" ("GameID", "Number", "Quality") VALUES (?, ?, ?))"));
    if (!m_site.query || !m_event.query || !m_result.query || !game || !m_comment || !m_marker) return false;
    // Set last, m_game also marks that all statements are ready. After a failure it stays empty,
    // and the next call prepares everything again.
    m_game = std::move(game);
    return true;
}

// Returns nothing on an engine error, which ends the save; a Null key is a valid answer and is
// stored as the game's reference.
std::optional<QVariant> GameWriter::keyOfText(KeyLookup& lookup, const std::string& text)
{
    if (const auto known = lookup.found.find(text); known != lookup.found.end()) return known->second;
    QVariant key;
    if (!lookup.query->run({EngineStatement::Value::text(text)}, &key)) return std::nullopt;
    // A Null key is not remembered, so a row added later for the same text is still found.
    if (m_keys == Keys::RememberedForTheRun && !key.isNull()) lookup.found.emplace(text, key);
    return key;
}

bool GameWriter::writeNumbered(EngineStatement& query, std::int64_t id, int number, const std::string& text)
{
    using Value = EngineStatement::Value;
    // An empty text writes no row and counts as success.
    return text.empty() || query.run({Value::of(id), Value::of(number), Value::text(text)});
}

bool GameWriter::removeOld(std::int64_t oldId)
{
    if (oldId == -1) return true;
    // The rows that refer to the game go before the game row itself, so none is left pointing at a
    // missing game in between.
    for (const char* table : {"Move Comments", "Move Qualities", "Games"}) {
        if (!m_db.execute(QStringLiteral("DELETE FROM %1 WHERE \"GameID\" = ?").arg(Database::quoted(table)),
                          {QVariant::fromValue(oldId)}))
            return false;
    }
    return true;
}

std::optional<SaveFailure> GameWriter::write(const GameDocument& doc, PositionIndex& index, std::int64_t& newId)
{
    std::string record;
    // Asked before any statement runs, so a refused document leaves the library unchanged.
    if (const std::optional<std::string> refusal = doc.recordText(record))
        return SaveFailure{SaveFailure::Kind::Refused, fromStd(*refusal)};
    if (!prepare()) return engineFailure();

    const GameInformation& info = doc.information();
    const std::optional<QVariant> site = keyOfText(m_site, info.site);
    // Each lookup runs only if the one before succeeded, so testing result covers all three and
    // lastError still tells of the first failure.
    const std::optional<QVariant> event = site ? keyOfText(m_event, info.event) : std::nullopt;
    const std::optional<QVariant> result = event ? keyOfText(m_result, info.result) : std::nullopt;
    if (!result) return engineFailure();

    using Value = EngineStatement::Value;
    QVariant returned;
    if (!m_game->run({Value::key(*site), Value::key(*event), Value::of(info.date), Value::text(info.round),
                      Value::of(info.black), Value::of(info.white), Value::key(*result), Value::text(info.notes),
                      Value::blob(record)},
                     m_db.onServer() ? &returned : nullptr))
        return engineFailure();
    const std::int64_t id = m_db.onServer() ? returned.toLongLong() : m_game->lastInsertId();
    // The number is known only after the insert, so the row is taken out again; a caller that goes
    // on after the refusal and commits would otherwise keep it.
    if (id > PositionIndex::MaxGameId) {
        if (!m_db.execute(QStringLiteral(R"(DELETE FROM "Games" WHERE "GameID" = ?)"), {QVariant::fromValue(id)}))
            return engineFailure();
        return SaveFailure{SaveFailure::Kind::Refused,
                           QStringLiteral("This game cannot be saved: the library has given out all %1 game "
                                          "numbers that its position index can hold.")
                               .arg(PositionIndex::MaxGameId)};
    }

    const GameTree& moves = doc.moves();
    // Entries count from 1 and n is stored as the row's number, which loading uses to attach the
    // text again. Entries without text leave gaps: comments on entries 2 and 5 give the rows 2 and
    // 5.
    for (int n = 1; n <= moves.moveCount(); ++n) {
        const MoveEntry& e = moves.entry(n);
        if (!writeNumbered(*m_comment, id, n, e.comment) || !writeNumbered(*m_marker, id, n, e.marker))
            return engineFailure();
    }
    // The old rows go only after the new ones are in: game 12 saved again as 40 has both until
    // here.
    if (!removeOld(doc.gameNumber())) return engineFailure();

    // Reached only when every statement has succeeded, so neither the index nor newId learns of a
    // game that failed.
    index.add(id, doc.codesAfterEntries());
    newId = id;
    return std::nullopt;
}

} // namespace cb
