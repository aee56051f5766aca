#pragma once

#include "playernames.h"
#include "statisticswalk.h"

#include <QHash>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace cb {

// What the game-length window shows, one text per label; all empty while no game was measured.
struct GameLengthTexts {
    QString shortest;      // "Shortest game=N moves"
    QString shortestGames; // the games of that length, "  &&  " between them
    QString longest;       // "Longest game=N moves"
    QString longestGames;
    QString average; // "Average game=N moves"
};

// Game-length statistics: the shortest, the longest and the average game in trunk moves, the
// games that hold the extremes and how many games have each length. Walks "Games" in the order
// of their numbers; only games from the standard start position with at least one move are
// measured. Each player's name and each event's description is read from the library once.
class GameLengthStatistics : public StatisticsWalk {
public:
    // The record's count byte holds every length.
    static constexpr int MaxLength = 255;

    std::int64_t measured() const { return m_measured; }
    std::int64_t totalLength() const { return m_total; }
    int shortest() const { return m_shortest; } // MaxLength + 1 while none was measured
    int longest() const { return m_longest; }   // 0 while none was measured
    // (total + measured ÷ 2) ÷ measured in whole numbers: the mean rounded half up; nothing
    // while no game was measured.
    std::optional<std::int64_t> average() const;

    // The games of each length from 0 to the longest (one 0 while none was measured).
    std::vector<std::int64_t> histogram() const;

    // A game as the extremes name it: the two player names joined by " v ", two blanks, the
    // written date (empty for no date), two blanks and the event's description (empty for none).
    static QString description(const QString& black, const QString& white, std::int32_t date,
                               const QString& event);

    GameLengthTexts texts() const;

protected:
    QString statement() const override;
    std::optional<QString> begin(Database& db) override;
    std::optional<QString> take(const WalkRow& row) override;
    QString partStatement() const override;

private:
    std::optional<QString> describe(const WalkRow& row, QString& out);

    Database* m_db = nullptr;
    std::optional<PlayerNameCache> m_names;
    std::optional<QSqlQuery> m_eventQuery;
    QHash<qint64, QString> m_events; // event descriptions by key, each read once
    std::int64_t m_measured = 0;
    std::int64_t m_total = 0;
    int m_shortest = MaxLength + 1;
    int m_longest = 0;
    QString m_shortestGames;
    QString m_longestGames;
    std::array<std::int64_t, MaxLength + 1> m_histogram{};
};

} // namespace cb
