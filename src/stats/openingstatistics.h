#pragma once

#include "resultscores.h"
#include "statisticswalk.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace cb {

// One opening: its first N trunk moves as the record text's move words, and the games that
// began with it.
struct OpeningRecord {
    static constexpr int MaxMoves = 9;
    std::array<std::uint16_t, MaxMoves> moves{}; // the first N used, the rest 0
    std::int64_t played = 0;
    std::int64_t blackWins = 0;
    std::int64_t draws = 0;
    std::int64_t whiteWins = 0;

    // (Black wins − White wins) ÷ played.
    double strength() const;
};

enum class OpeningOrder { Opening, Strength };

// Opening statistics: the games grouped by their first N trunk moves (N from 1 to 9). Walks
// "Games". A game counts when its result has a "Results" row (a result that is no win and no
// draw adds to the games played only) and its record holds N trunk moves from the standard
// start; variation moves among the first moves are passed over. A game from a set-up position
// contributes nothing (its moves start from another position, so they are no opening), nor does
// a game with fewer than N trunk moves. Openings are kept in a hash map by their moves.
class OpeningStatistics : public StatisticsWalk {
public:
    static constexpr int MinMoves = 1;
    static constexpr int MaxMoves = OpeningRecord::MaxMoves;
    static constexpr int DefaultMoves = 3;

    explicit OpeningStatistics(int moves = DefaultMoves) : m_moves(moves) {}

    // N, for the next start(); kept within 1..9.
    void setMoves(int moves);
    int moves() const { return m_moves; }
    // N as typed: a whole number from 1 to 9 (blanks around it allowed); nothing otherwise.
    static std::optional<int> movesFromText(const QString& text);

    // In the order the walk first met them.
    const std::vector<OpeningRecord>& openings() const { return m_openings; }

    // "(N openings)".
    QString countText() const;

    // One list line per opening: each move from-square, "-" or "x", to-square in standard
    // numbers followed by a blank, then "  Played N, Black Wins N, Draws N, White Wins N,
    // Strength S" (S with two decimals and a sign). By opening the lines follow the moves'
    // squares in order; by strength the strongest for Black come first, by the strength
    // written with two decimals (of 1 − strength), and equal ones by the line's text.
    QStringList lines(OpeningOrder order) const;

    // The move text of a move word: "11-15", "15x22".
    static QString moveText(std::uint16_t word);
    // The sort key of an opening's first `moves` moves: per move the characters with codes
    // 64 + from-square and 64 + to-square.
    static QString sortKey(const OpeningRecord& opening, int moves);
    static QString strengthText(double strength);
    QString line(const OpeningRecord& opening) const;

protected:
    QString statement() const override;
    std::optional<QString> begin(Database& db) override;
    std::optional<QString> take(const WalkRow& row) override;
    QString partStatement() const override;

private:
    struct KeyHash {
        std::size_t operator()(const std::array<std::uint16_t, MaxMoves>& key) const;
    };

    int m_moves;
    int m_walkMoves = DefaultMoves; // N of the walk under way
    ResultScores m_scores;
    std::vector<OpeningRecord> m_openings;
    std::unordered_map<std::array<std::uint16_t, MaxMoves>, std::size_t, KeyHash> m_index;
};

} // namespace cb
