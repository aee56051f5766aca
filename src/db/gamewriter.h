#pragma once

#include "enginestatement.h"
#include "savefailure.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace cb {

class Database;
class GameDocument;
class PositionIndex;

// Writes one game as a new "Games" row with its "Move Comments" and "Move Qualities" rows,
// gathers its position-index entries into a PositionIndex, and removes the rows of the game's
// former number. It runs inside a transaction the caller owns and commits; a failure leaves
// the rolling back to the caller. Statements are prepared once per writer.
class GameWriter {
public:
    // How the site, event and result keys are found. A run of saves that nothing else writes
    // beside (SaveBatch) may remember each key it found: rows are only added meanwhile, and a
    // new row gets a key above every row that matched before, so a found key stays the one
    // the lookup gives. A text that found nothing is looked up again, since a row for it may be
    // added later in the run.
    enum class Keys { LookedUpEverySave, RememberedForTheRun };

    // db must outlive the writer.
    explicit GameWriter(Database& db, Keys keys = Keys::LookedUpEverySave);

    // Forgets the remembered keys (the run's rows may have been rolled back).
    void forgetKeys();

    // Stores doc's game and gathers its index entries into index; gives the new GameID. The
    // document itself is left alone: the caller takes the number once the transaction is
    // committed. A refusal (the record cannot hold the game, or the new GameID is beyond what
    // the index can hold) leaves no row and no gathered entry behind, so a run of saves can go
    // on; after an engine failure the caller must roll back.
    std::optional<SaveFailure> write(const GameDocument& doc, PositionIndex& index, std::int64_t& newId);

private:
    std::optional<SaveFailure> engineFailure() const;
    bool prepare();
    struct KeyLookup {
        std::unique_ptr<EngineStatement> query;
        std::unordered_map<std::string, QVariant> found; // only with Keys::RememberedForTheRun
    };
    std::optional<QVariant> keyOfText(KeyLookup& lookup, const std::string& text);
    bool writeNumbered(EngineStatement& query, std::int64_t id, int number, const std::string& text);
    bool removeOld(std::int64_t oldId);

    Database& m_db;
    Keys m_keys;
    KeyLookup m_site, m_event, m_result;
    std::unique_ptr<EngineStatement> m_game, m_comment, m_marker;
};

} // namespace cb
