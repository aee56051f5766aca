#pragma once

#include "playernames.h"
#include "resultscores.h"
#include "statisticswalk.h"

#include <QHash>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace cb {

// One player's games, counted from both sides of the board.
struct PlayerRecord {
    qint64 playerId = 0;
    std::int64_t played = 0;
    std::int64_t won = 0;
    std::int64_t drawn = 0;
    std::int64_t lost = 0;

    // (won + drawn ÷ 2) ÷ played.
    double winFraction() const;
};

enum class PlayerOrder { Name, WinPercentage };

// Player statistics: for every player named in a game, the games played, won, drawn and lost.
// Walks "Games". A game whose result has no "Results" row counts for nobody; a result that is
// not a win of either side (a draw, or a result an import added without a meaning) counts as
// drawn for both players. A game between a player and himself counts twice for him, once from
// each side. Players are kept in a hash map by key, so a library with many players takes no
// longer per game than one with few.
class PlayerStatistics : public StatisticsWalk {
public:
    // In the order the walk first met them.
    const std::vector<PlayerRecord>& players() const { return m_players; }

    // "(N Players)".
    QString countText() const;

    // One list line per player: the player name, "   Played N, Won N, Drawn N, Lost N, Win
    // percentage=P%" (P with two decimals). By name the lines are sorted without regard to case;
    // by win percentage the highest comes first and equal percentages are ordered by name.
    // Each player's name is read from the library once and kept. Nothing on an engine error
    // (the database's lastError() says why).
    std::optional<QStringList> lines(PlayerOrder order);

    // The list line of one player with the given name.
    static QString line(const QString& name, const PlayerRecord& player);

protected:
    QString statement() const override;
    std::optional<QString> begin(Database& db) override;
    std::optional<QString> take(const WalkRow& row) override;
    QString partStatement() const override;

private:
    PlayerRecord& player(qint64 playerId);

    ResultScores m_scores;
    std::optional<PlayerNameCache> m_names;
    std::vector<PlayerRecord> m_players;
    QHash<qint64, std::size_t> m_index;
};

} // namespace cb
