#pragma once

#include "boardtypes.h"
#include "database.h"
#include "gamedocument.h"
#include "scriptedprompter.h"
#include "sessionflags.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cb::test {

// Game documents for storage tests: each with the scripted prompter and session flags of the
// set it belongs to, so that messages of saves and loads are recorded in one place.
class Documents {
public:
    explicit Documents(bool interactive = true) { flags.interactive = interactive; }
    GameDocument& make();

    ScriptedPrompter prompter;
    SessionFlags flags;

private:
    std::vector<std::unique_ptr<GameDocument>> m_docs;
};

// Adds a random game to doc from its current position: up to `plies` moves chosen with a
// seeded generator, then `variations` alternatives, each branching at a random entry and
// played on until `plies` further moves or the end; every fourth move carries a comment and
// every seventh a marker. The same seed gives the same game.
void addRandomGame(GameDocument& doc, std::uint64_t seed, int plies, int variations);

// A game of two kings walking to and fro: `trunk` moves from a set-up position. Long trunks
// and many entries are reached without any capture ending the game.
void addKingWalk(GameDocument& doc, int trunk);

// The rows of a statement as text lines, one per row, columns separated by "|" (Null as
// "NULL", bytes in hexadecimal), for comparing whole tables.
std::vector<std::string> rows(Database& db, const QString& sql, const QVariantList& values = {});

// The number of rows of table, optionally restricted by a condition over bound values.
int count(Database& db, const QString& table, const QString& where = {}, const QVariantList& values = {});

// The "Games" bytes of the Positions row of codes; empty when there is none.
QByteArray indexBytes(Database& db, const Codes& codes);

// Every (GameID, entry number) pair that the position index holds for game gameId, decoded
// from all rows, each with the codes of its row.
struct IndexedEntry {
    Codes codes;
    int entry = 0;
};
std::vector<IndexedEntry> indexEntriesOf(Database& db, std::int64_t gameId);

// Makes the next GameID the engine hands out in "Games" equal to next.
void setNextGameId(Database& db, std::int64_t next);

// A trigger in the test's own library that makes the engine refuse an insert into table when
// condition (over NEW, or "1") holds, with the given message.
void failInsertsInto(Database& db, const QString& table, const QString& message, const QString& condition = "1");

} // namespace cb::test
