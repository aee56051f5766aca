/*
 * Replays a game's moves on a position and keeps only its information and counts. A stack of open
 * lines lets variations nest, each entry holding what is needed to resume the outer line.
 * beginGame clears the state of one game, while the saved totals run on across games.
 */
#include "pdnreplaysink.h"

#include "movegen.h"

namespace cb {

SinkError PdnReplaySink::beginGame()
{
    m_position = Position::standardStart();
    m_beforeLastMove = m_position;
    m_openLines.clear();
    m_information = {};
    m_plies = 0;
    return std::nullopt;
}

SinkError PdnReplaySink::setStartPosition(const Position& start)
{
    m_position = start;
    m_beforeLastMove = start;
    return std::nullopt;
}

MoveOutcome PdnReplaySink::enterMove(int fromStandard, int toStandard)
{
    // Copied before playMove can change the position, but stored only on success, so a refused
    // move leaves the variation point and ply count alone.
    const Position before = m_position;
    if (!playMove(m_position, fromStandard, toStandard)) return {};
    m_beforeLastMove = before;
    ++m_plies;
    return {true, std::nullopt};
}

SinkError PdnReplaySink::annotate(std::string_view, std::string_view)
{
    return std::nullopt;
}

SinkError PdnReplaySink::openVariation()
{
    m_openLines.push_back({m_position, m_beforeLastMove, m_plies});
    m_position = m_beforeLastMove;
    return std::nullopt;
}

SinkError PdnReplaySink::closeVariation()
{
    if (m_openLines.empty()) return SinkFailure{"No variation to close"};
    // The plies stay counted: 3 moves plus a closed variation of 2 make 5, while dropping it
    // returns to 3.
    m_position = m_openLines.back().position;
    m_beforeLastMove = m_openLines.back().beforeLastMove;
    m_openLines.pop_back();
    return std::nullopt;
}

// A variation dropped takes its plies along; the line stands where it stood before it opened.
bool PdnReplaySink::dropVariation()
{
    if (m_openLines.empty()) return false;
    // Must be read before closeVariation pops the entry.
    m_plies = m_openLines.back().plies;
    return !closeVariation();
}

SinkError PdnReplaySink::importInformation(const PdnInformation& information)
{
    m_information = information;
    return std::nullopt;
}

SinkError PdnReplaySink::saveGame()
{
    ++m_savedGames;
    // Adds without clearing, so each save needs its own beginGame.
    m_savedPlies += m_plies;
    return std::nullopt;
}

void PdnReplaySink::discardGame() {}

} // namespace cb
