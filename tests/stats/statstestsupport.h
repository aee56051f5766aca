#pragma once

#include "boardtypes.h"
#include "database.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string_view>

namespace cb::test {

// The record text of a game from the standard start written as a move text in standard
// numbers: "11-15 ( 9-14 10-14 ) 23-19", each "(" one level deeper and ")" one back. The moves
// are only encoded, never judged, so a fixture can hold exactly the record a case needs.
QByteArray recordOf(std::string_view moves);

// The same with a start header: the start side and the codes of a set-up position before the
// move words.
QByteArray setUpRecordOf(int side, const Codes& start, std::string_view moves);

// The fixed results of a fresh library, by their keys.
inline constexpr int BlackWin = 2; // "1-0"
inline constexpr int Draw = 3;     // "1/2-1/2"
inline constexpr int WhiteWin = 4; // "0-1"

// Rows the statistics read, put straight into the library.

qint64 addPlayer(Database& db, const QString& last, const QVariant& first = {});
qint64 addEvent(Database& db, const QString& description);
qint64 addResult(Database& db, const QString& description, int score, int category = 1);
// A "Games" row: Player1 (Black), Player2 (White), Result, the record text, Date and Event.
qint64 addGame(Database& db, const QVariant& black, const QVariant& white, const QVariant& result,
               const QByteArray& record, std::int32_t date = 0, const QVariant& event = {});
void addPosition(Database& db, const Codes& codes);

} // namespace cb::test
