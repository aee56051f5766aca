#include "hiddengamesink.h"

#include "gamedocument.h"
#include "pdnimport.h"
#include "squares.h"

namespace cb {

HiddenGameSink::HiddenGameSink(const PdnImport& import, Handler handler)
    : m_import(import), m_handler(std::move(handler))
{
    m_flags.interactive = false;
}

HiddenGameSink::~HiddenGameSink() = default;

SinkError HiddenGameSink::recordRefusal(const GameDocument& doc)
{
    std::string record;
    if (std::optional<std::string> refusal = doc.recordText(record)) return SinkFailure{*refusal, false};
    return std::nullopt;
}

SinkError HiddenGameSink::beginGame()
{
    // Each game gets a new hidden document, so that nothing of one game (its information, start
    // position, a square left selected) carries over to the next.
    m_game = PlayedGame{};
    m_game.doc = std::make_unique<GameDocument>(m_prompter, m_flags);
    m_game.game = m_import.currentGame();
    if (const PdnReader* reader = m_import.reader()) {
        m_game.firstLine = reader->lineCount();
        m_game.start = reader->place().pos;
        m_game.startsClear = reader->standsClear();
    }
    return std::nullopt;
}

SinkError HiddenGameSink::setStartPosition(const Position& start)
{
    if (std::optional<std::string> refusal = m_game.doc->setStartPosition(start))
        return SinkFailure{*refusal, false};
    return std::nullopt;
}

MoveOutcome HiddenGameSink::enterMove(int fromStandard, int toStandard)
{
    m_flags.moveMade = 0;
    GameDocument& doc = *m_game.doc;
    doc.clickBoardSquare(indexFromStandard(fromStandard));
    const GameDocument::ClickResult result = doc.clickBoardSquare(indexFromStandard(toStandard));
    // A legal move the move list has no room for is refused with the document's own reason.
    if (result == GameDocument::ClickResult::RecordFull) return {false, SinkFailure{doc.lastError(), false}};
    return {m_flags.moveMade != 0, std::nullopt};
}

SinkError HiddenGameSink::annotate(std::string_view marker, std::string_view comment)
{
    // At the start position there is no move to annotate; the document ignores it, as a game
    // window does.
    m_game.doc->Annotate(marker, comment);
    return std::nullopt;
}

SinkError HiddenGameSink::openVariation()
{
    m_game.doc->OpenVariation();
    return std::nullopt;
}

SinkError HiddenGameSink::closeVariation()
{
    m_game.doc->CloseVariation();
    return std::nullopt;
}

bool HiddenGameSink::dropVariation()
{
    return m_game.doc->dropVariation();
}

SinkError HiddenGameSink::importInformation(const PdnInformation& information)
{
    m_game.information = information;
    return std::nullopt;
}

SinkError HiddenGameSink::saveGame()
{
    if (const PdnReader* reader = m_import.reader()) {
        m_game.line = reader->lineCount();
        m_game.notes = reader->notes();
    }
    PlayedGame played = std::move(m_game);
    m_game = PlayedGame{};
    m_game.game = played.game;
    m_game.firstLine = played.firstLine;
    m_game.start = played.start;
    m_game.startsClear = played.startsClear;
    return m_handler(std::move(played));
}

void HiddenGameSink::discardGame()
{
    m_game.doc.reset();
}

} // namespace cb
