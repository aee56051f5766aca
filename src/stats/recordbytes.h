#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace cb {

// True when a game's record text holds moves from the standard start position. Such a record
// begins with the low byte of Black's first move word, which is never 0 or 1 (the move leaves
// one of the squares 9 to 12); a record with a start header begins with the start side, 0 or 1,
// and the record of a game without moves is its count byte alone.
inline bool hasStandardStartMoves(QByteArrayView record)
{
    return record.size() > 1 && static_cast<std::uint8_t>(record[0]) > 1;
}

// The 2-byte unit at index `unit` of a record, low byte first.
inline std::uint16_t recordUnit(QByteArrayView record, qsizetype unit)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(record[2 * unit]) |
                                      static_cast<std::uint8_t>(record[2 * unit + 1]) << 8);
}

} // namespace cb
