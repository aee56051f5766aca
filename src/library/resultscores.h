#pragma once

#include <QHash>
#include <QString>
#include <cstdint>

#include <optional>

namespace cb {

class Database;

// The fundamental results a game's result counts as ("Result Score"), by the result's key.
enum class Score { BlackWin = 2, Draw = 3, WhiteWin = 4 };

// The "Result Score" of every "Results" row, read once at the start of a walk: the walks look a
// game's result up here instead of in the table, for every game.
class ResultScores {
public:
    // Reads the table; the engine's message on a failure.
    std::optional<QString> read(Database& db);

    // The score of the result with that key: nothing when the key is Null or no row has it;
    // 0 for a row whose score is Null.
    std::optional<int> scoreOf(std::optional<std::int64_t> resultId) const;

private:
    QHash<qint64, int> m_scores;
};

} // namespace cb
