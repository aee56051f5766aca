// The "Games" bytes of a "Positions" row, as a library from elsewhere may hold them, turned into
// the from- and to-this-position lists with the records of the games they name: any bytes give
// occurrences, and any record (or none) gives lines or leaves the occurrence out, never more
// lines than occurrences and never a count the lines do not hold.
//
// Input: one byte of flags (kind, side to move), two bytes giving the length of the "Games"
// bytes (least significant first), those bytes, then the records of the games, separated by
// three 0xFF bytes, each given to the game of the occurrence of the same place.
#include "fromtoposition.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const cb::FromToKind kind = (data[0] & 1) ? cb::FromToKind::To : cb::FromToKind::From;
    const int sideToMove = (data[0] >> 1) & 1;
    const std::size_t length = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
    const QByteArray games(input.data() + 3, static_cast<qsizetype>(length));
    std::string_view records = input.substr(3 + length);

    const std::vector<cb::PositionOccurrence> occurrences = cb::positionOccurrences(games);
    if (occurrences.size() != static_cast<std::size_t>(games.size() / 4)) std::abort();

    cb::FromToGames stored;
    for (std::size_t i = 0; i < occurrences.size() && !records.empty(); ++i) {
        const std::size_t end = records.find(std::string_view("\xff\xff\xff", 3));
        const std::string_view record = records.substr(0, end);
        cb::FromToGame& game = stored[occurrences[i].gameId];
        game.black = QStringLiteral("B");
        game.white = QStringLiteral("W");
        game.record = QByteArray(record.data(), static_cast<qsizetype>(record.size()));
        records = end == std::string_view::npos ? std::string_view() : records.substr(end + 3);
    }

    const cb::FromToList list = cb::buildFromToList(kind, sideToMove, occurrences, stored);
    if (list.lines.size() > occurrences.size()) std::abort();
    std::size_t counted = 0;
    for (const cb::FromToMoveCount& move : list.summary) {
        if (move.count <= 0) std::abort();
        counted += static_cast<std::size_t>(move.count);
    }
    if (counted > list.lines.size()) std::abort();
    for (const cb::FromToLine& line : list.lines)
        if (!stored.count(line.gameId)) std::abort();
    (void)list.summaryText();
    return 0;
}
