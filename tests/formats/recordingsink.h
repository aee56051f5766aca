#pragma once

#include "pdngamesink.h"
#include "position.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cb::test {

struct RecordedMove {
    int from = 0;
    int to = 0;
    int level = 1; // 1 + the number of variations open when it was entered
    std::string marker;
    std::string comment;
    bool operator==(const RecordedMove&) const = default;
};

struct RecordedGame {
    std::optional<Position> start;
    std::vector<RecordedMove> moves;
    PdnInformation information;
    bool saved = false;
};

// A sink that accepts every move except those listed as refused, and records what it was told:
// a log of the calls ("begin", "start FEN", "11-15", "annotate !|text", "open", "close",
// "info Black|White|Result|Date|Event - Round|Site", "save", "discard") and every game.
class RecordingSink : public PdnGameSink {
public:
    // Makes the n-th call (counted from 1) of the named kind ("begin", "move", "save", "info")
    // fail with this message.
    void failAt(std::string kind, int occurrence, std::string message, bool fatal = false);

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

    std::string log() const; // the calls joined by "; "

    bool logCalls = true; // false keeps only the games (for large files)
    bool canDrop = true;  // false: dropVariation is refused, as by a sink that cannot
    std::vector<std::string> calls;
    std::set<std::string> refused; // moves written "from-to" that the board refuses
    std::vector<RecordedGame> games;

private:
    SinkError failure(const std::string& kind);
    void record(std::string call);

    struct Failure {
        std::string kind;
        int occurrence;
        std::string message;
        bool fatal;
    };
    std::optional<Failure> m_failure;
    std::vector<std::pair<std::string, int>> m_counts;
    int m_depth = 1;
    std::vector<std::size_t> m_movesAtOpen; // the game's moves at each open variation
    std::vector<std::size_t> m_currentAtOpen; // the current move at each open variation
    std::size_t m_current = 0;                // the move annotated: 1 + its index, 0 before any
};

} // namespace cb::test
