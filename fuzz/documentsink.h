#pragma once

#include "gamedocument.h"
#include "pdngamesink.h"
#include "sessionflags.h"
#include "silentprompter.h"
#include "squares.h"

#include <memory>
#include <string>
#include <vector>

namespace cb::fuzz {

// The import as far as storing, without a library: each game drives a hidden GameDocument with
// two board clicks per move, as the library import does, and a saved game is turned into the
// record text that storage would write (kept in `records`).
class DocumentSink : public PdnGameSink {
public:
    DocumentSink() { m_flags.interactive = false; }

    SinkError beginGame() override
    {
        m_doc = std::make_unique<GameDocument>(m_prompter, m_flags);
        return std::nullopt;
    }
    SinkError setStartPosition(const Position& start) override
    {
        if (std::optional<std::string> refusal = m_doc->setStartPosition(start)) return SinkFailure{*refusal};
        return std::nullopt;
    }
    MoveOutcome enterMove(int fromStandard, int toStandard) override
    {
        m_flags.moveMade = 0;
        m_doc->clickBoardSquare(indexFromStandard(fromStandard));
        if (m_doc->clickBoardSquare(indexFromStandard(toStandard)) == GameDocument::ClickResult::RecordFull)
            return {false, SinkFailure{m_doc->lastError()}};
        return {m_flags.moveMade != 0, std::nullopt};
    }
    SinkError annotate(std::string_view marker, std::string_view comment) override
    {
        m_doc->Annotate(marker, comment);
        return std::nullopt;
    }
    SinkError openVariation() override
    {
        m_doc->OpenVariation();
        return std::nullopt;
    }
    SinkError closeVariation() override
    {
        m_doc->CloseVariation();
        return std::nullopt;
    }
    bool dropVariation() override { return m_doc->dropVariation(); }
    SinkError importInformation(const PdnInformation&) override { return std::nullopt; }
    SinkError saveGame() override
    {
        std::string record;
        if (std::optional<std::string> refusal = m_doc->recordText(record)) return SinkFailure{*refusal};
        (void)m_doc->codesAfterEntries();
        if (keepRecords) records.push_back(std::move(record));
        m_doc.reset();
        return std::nullopt;
    }
    void discardGame() override { m_doc.reset(); }

    bool keepRecords = false;
    std::vector<std::string> records;

private:
    SilentPrompter m_prompter;
    SessionFlags m_flags;
    std::unique_ptr<GameDocument> m_doc;
};

} // namespace cb::fuzz
