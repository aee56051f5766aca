#pragma once

#include "pdngamesink.h"
#include "position.h"

#include <cstdint>
#include <vector>

namespace cb {

// A sink that stores nothing: it plays every game on a Position under the rules, following its
// variations, so that a file can be checked (every move legal where it stands) without a
// library. Counts the games and plies it was given.
class PdnReplaySink : public PdnGameSink {
public:
    SinkError beginGame() override;
    SinkError setStartPosition(const Position& start) override;
    MoveOutcome enterMove(int fromStandard, int toStandard) override;
    SinkError annotate(std::string_view marker, std::string_view comment) override;
    SinkError openVariation() override;
    SinkError closeVariation() override;
    bool dropVariation() override;
    SinkError importInformation(const PdnInformation& information) override;
    SinkError saveGame() override;
    void discardGame() override;

    int savedGames() const { return m_savedGames; }
    std::int64_t savedPlies() const { return m_savedPlies; } // every move of the saved games
    const Position& position() const { return m_position; }  // where the current line stands
    const PdnInformation& information() const { return m_information; }

private:
    // A variation replaces the last move of its line: opening one goes back to the position
    // before that move, closing it comes back to where the line stood.
    struct Line {
        Position position;
        Position beforeLastMove;
        int plies = 0; // of the game when the variation opened
    };
    Position m_position;
    Position m_beforeLastMove;
    std::vector<Line> m_openLines;
    PdnInformation m_information;
    int m_plies = 0;
    int m_savedGames = 0;
    std::int64_t m_savedPlies = 0;
};

} // namespace cb
