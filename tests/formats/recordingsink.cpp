/*
 * Stores the games it is fed as lists of moves with their levels, next to a flat log of the calls,
 * so that a test can compare either one. Calls that may fail ask failure(), which counts them by
 * kind and answers with the error set up through failAt(). m_movesAtOpen and m_currentAtOpen are
 * stacks kept at equal height, one entry per open variation, and a close or a drop pops both to
 * return to the replaced move. beginGame() has to come first, since what is stored goes into
 * games.back().
 */
#include "recordingsink.h"

#include "fen.h"

namespace cb::test {

void RecordingSink::failAt(std::string kind, int occurrence, std::string message, bool fatal)
{
    m_failure = Failure{std::move(kind), occurrence, std::move(message), fatal};
}

void RecordingSink::record(std::string call)
{
    if (logCalls) calls.push_back(std::move(call));
}

// The count must equal the chosen occurrence, so only one call fails: after failAt("move", 2, ...)
// the first move passes, the second logs "move fails" and returns the message, and the third
// passes again.
SinkError RecordingSink::failure(const std::string& kind)
{
    int count = 0;
    for (auto& [name, n] : m_counts)
        if (name == kind) count = ++n;
    if (count == 0) m_counts.emplace_back(kind, count = 1);
    if (m_failure && m_failure->kind == kind && m_failure->occurrence == count) {
        record(kind + " fails");
        return SinkFailure{m_failure->message, m_failure->fatal};
    }
    return std::nullopt;
}

SinkError RecordingSink::beginGame()
{
    m_depth = 1;
    m_movesAtOpen.clear();
    m_currentAtOpen.clear();
    m_current = 0;
    games.emplace_back();
    record("begin");
    return failure("begin");
}

SinkError RecordingSink::setStartPosition(const Position& start)
{
    games.back().start = start;
    record("start " + toFen(start));
    return std::nullopt;
}

MoveOutcome RecordingSink::enterMove(int fromStandard, int toStandard)
{
    const std::string move = std::to_string(fromStandard) + "-" + std::to_string(toStandard);
    // Asked before the refused list, so a move that is going to be refused also uses up an
    // occurrence.
    if (auto error = failure("move")) return {false, error};
    if (refused.count(move)) {
        record(move + " refused");
        return {};
    }
    record(move);
    games.back().moves.push_back({fromStandard, toStandard, m_depth, {}, {}});
    m_current = games.back().moves.size();
    return {true, std::nullopt};
}

SinkError RecordingSink::annotate(std::string_view marker, std::string_view comment)
{
    record("annotate " + std::string(marker) + "|" + std::string(comment));
    if (m_current > 0) {
        games.back().moves[m_current - 1].marker = marker;
        games.back().moves[m_current - 1].comment = comment;
    }
    return std::nullopt;
}

SinkError RecordingSink::openVariation()
{
    ++m_depth;
    m_movesAtOpen.push_back(games.back().moves.size());
    m_currentAtOpen.push_back(m_current);
    record("open");
    return std::nullopt;
}

SinkError RecordingSink::closeVariation()
{
    --m_depth;
    if (!m_movesAtOpen.empty()) {
        m_movesAtOpen.pop_back();
        m_current = m_currentAtOpen.back();
        m_currentAtOpen.pop_back();
    }
    record("close");
    return std::nullopt;
}

bool RecordingSink::dropVariation()
{
    if (!canDrop || m_movesAtOpen.empty()) return false;
    --m_depth;
    // Cuts off what was entered since the open, nested variations included: with 2 moves at the
    // open and 5 now, the last 3 go.
    games.back().moves.resize(m_movesAtOpen.back());
    m_movesAtOpen.pop_back();
    m_current = m_currentAtOpen.back();
    m_currentAtOpen.pop_back();
    record("drop");
    return true;
}

SinkError RecordingSink::importInformation(const PdnInformation& i)
{
    games.back().information = i;
    record("info " + i.black + "|" + i.white + "|" + i.result + "|" + i.date + "|" + i.eventAndRound + "|" +
           i.site);
    return failure("info");
}

SinkError RecordingSink::saveGame()
{
    record("save");
    if (auto error = failure("save")) return error;
    games.back().saved = true;
    return std::nullopt;
}

void RecordingSink::discardGame()
{
    // Only logged: the game stays in games with saved still false.
    record("discard");
}

std::string RecordingSink::log() const
{
    std::string text;
    for (const std::string& call : calls) {
        if (!text.empty()) text += "; ";
        text += call;
    }
    return text;
}

} // namespace cb::test
