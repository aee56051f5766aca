#pragma once

// What the import's consumer sees of the games of a file read by the read-ahead in parts, and
// of the same file read by one PdnImport run on one thread, for comparing the two.
#include "gamedocument.h"
#include "pdnimportprogress.h"
#include "pdnreadahead.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace cb::test {

// What the consumer sees of one game.
struct Seen {
    int number = 0;
    std::string error;
    int firstLine = 0;
    std::size_t bytesRead = 0;
    int line = 0;
    std::string notes;
    std::string information;
    std::string record;

    bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "#" << s.number << " [" << s.error << "] lines " << s.firstLine << "-" << s.line << " bytes "
               << s.bytesRead << " notes [" << s.notes << "] " << s.information << " record of "
               << s.record.size() << " bytes";
}

inline Seen seenGame(const PlayedGame& game, std::size_t bytesRead)
{
    Seen s;
    s.number = game.game;
    s.firstLine = game.firstLine;
    s.bytesRead = bytesRead;
    s.line = game.line;
    for (const PdnNote& note : game.notes) s.notes += note.message + "@" + std::to_string(note.line) + ";";
    const PdnInformation& i = game.information;
    s.information = i.black + "|" + i.white + "|" + i.result + "|" + i.date + "|" + i.eventAndRound + "|" + i.site;
    if (std::optional<std::string> refusal = game.doc->recordText(s.record)) s.record = "refused: " + *refusal;
    return s;
}

// One PdnImport over the whole text on this thread, as the import read before it read in parts.
inline std::vector<Seen> readOnce(const std::string& text, PdnImportMode mode)
{
    struct Once : PdnImportProgress {
        explicit Once(PdnImportMode mode)
            : sink(import,
                   [this](PlayedGame&& game) -> SinkError {
                       seen.push_back(seenGame(game, bytes));
                       return std::nullopt;
                   }),
              import(sink, *this, mode)
        {
        }
        void setStatus(const std::string&) override {}
        bool stopRequested() override { return false; }
        void reportError(const std::string& text) override
        {
            Seen s;
            s.number = sink.currentGame();
            s.error = text;
            s.firstLine = sink.currentFirstLine();
            s.bytesRead = bytes;
            seen.push_back(s);
        }
        FailedGameChoice askAboutFailedGame(const std::string& text) override
        {
            reportError(text);
            return FailedGameChoice::Skip;
        }
        void setBytesRead(std::size_t done, std::size_t) override { bytes = done; }

        HiddenGameSink sink;
        PdnImport import;
        std::size_t bytes = 0;
        std::vector<Seen> seen;
    };
    // On the heap: the sink is handed the run before the run is made.
    auto once = std::make_unique<Once>(mode);
    once->import.run(text);
    return once->seen;
}

inline std::vector<Seen> readInParts(const std::string& path, PdnImportMode mode, int threads, std::size_t partBytes)
{
    std::vector<Seen> seen;
    PdnReadAhead reading(path, mode, threads, partBytes);
    while (std::optional<PdnReadAhead::Event> event = reading.next()) {
        if (event->game) {
            EXPECT_EQ(event->number, event->game->game);
            seen.push_back(seenGame(*event->game, event->bytesRead));
        } else {
            Seen s;
            s.number = event->number;
            s.error = event->error;
            s.firstLine = event->firstLine;
            s.bytesRead = event->bytesRead;
            seen.push_back(s);
        }
    }
    return seen;
}

} // namespace cb::test
