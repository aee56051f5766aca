#include "pdnimport.h"

#include "pdngamesink.h"
#include "pdnimportprogress.h"
#include "pdnreader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cb {

std::string importErrorText(const std::string& message, int line, int game)
{
    return message + " in line " + std::to_string(line) + " (game #" + std::to_string(game) + ")";
}

std::string renumberedErrorText(const std::string& text, int as, int game)
{
    const std::string number = " (game #" + std::to_string(as) + ")";
    if (as == game || text.size() < number.size() || text.compare(text.size() - number.size(), number.size(), number) != 0)
        return text;
    return text.substr(0, text.size() - number.size()) + " (game #" + std::to_string(game) + ")";
}

PdnImport::PdnImport(PdnGameSink& sink, PdnImportProgress& progress, PdnImportMode mode)
    : m_sink(sink), m_progress(progress), m_mode(mode)
{
}

std::string importCompletionMessage(const PdnImportSummary& summary, PdnImportMode mode)
{
    std::string message = summary.stopped ? "The import was stopped after " + std::to_string(summary.imported) + " games"
                                          : std::to_string(summary.imported) + " games imported";
    if (summary.withNotes > 0) message += " (" + std::to_string(summary.withNotes) + " with notes)";
    if (mode == PdnImportMode::KeepGoing) message += ", " + std::to_string(summary.failed) + " games failed";
    if (summary.skipped > 0) message += ", " + std::to_string(summary.skipped) + " duplicates skipped";
    message += ".";
    if (summary.faultySkipped.empty()) return message;
    const std::vector<std::string>& list = summary.faultySkipped;
    message += "\r\n\r\n" + std::to_string(list.size()) + " games skipped:";
    const std::size_t listed = std::min(list.size(), MaxListedSkips);
    for (std::size_t i = 0; i < listed; ++i) message += "\r\n" + list[i];
    if (listed < list.size()) message += "\r\nand " + std::to_string(list.size() - listed) + " more.";
    return message;
}

PdnImportSummary PdnImport::run(std::string_view bytes)
{
    return runPart(bytes, PdnReader::lineStart(bytes, 0, 0), std::string_view::npos);
}

PdnImportSummary PdnImport::runPart(std::string_view bytes, const PdnReader::Place& from, std::size_t limit)
{
    PdnReader reader(bytes, from);
    reader.setKeepGoingRescues(m_mode != PdnImportMode::StopAtError);
    m_reader = &reader;
    m_partEnd.reset();
    PdnImportSummary summary;
    bool asking = m_mode == PdnImportMode::AskAtError;
    while (!reader.atEnd()) {
        if (reader.place().pos >= limit && reader.standsClear()) {
            m_partEnd = reader.place();
            break;
        }
        m_progress.setBytesRead(reader.bytesRead(), bytes.size());
        if (m_progress.stopRequested()) {
            summary.stopped = true;
            break;
        }
        const int game = summary.imported + summary.failed + 1;
        m_game = game;
        const std::string number = std::to_string(game);
        m_progress.setStatus("Importing PGN game file #" + number);

        // A sink that cannot even start a game cannot take any later one either.
        std::optional<PdnError> error;
        bool fatal = false;
        if (SinkError begun = m_sink.beginGame()) {
            error = PdnError{begun->message, PdnError::Base, true};
            fatal = true;
        } else {
            error = reader.readGame(m_sink);
            while (error && error->retry) {
                m_sink.discardGame();
                if (SinkError again = m_sink.beginGame()) {
                    error = PdnError{again->message, PdnError::Base, true};
                    fatal = true;
                } else {
                    error = reader.readGame(m_sink);
                }
            }
            if (!error && !fatal) {
                m_progress.setStatus("Saving PGN game file #" + number);
                if (SinkError saved = m_sink.saveGame())
                    error = PdnError{saved->message, PdnError::Base, saved->fatal};
            }
        }
        if (!error) {
            ++summary.imported;
            bool withNotes = false;
            for (const PdnNote& note : reader.notes()) {
                m_progress.reportNote(importErrorText(note.message, note.line, game));
                withNotes = withNotes || note.withNotes;
            }
            if (withNotes) ++summary.withNotes;
            continue;
        }

        if (!fatal) m_sink.discardGame();
        ++summary.failed;
        const std::string text =
            importErrorText(error->message, error->line > 0 ? error->line : reader.lineCount(), game);
        if (m_mode != PdnImportMode::AskAtError || error->fatal) {
            m_progress.reportError(text);
            if (m_mode != PdnImportMode::KeepGoing || error->fatal) break;
        } else {
            const FailedGameChoice choice = asking ? m_progress.askAboutFailedGame(text) : FailedGameChoice::Skip;
            if (choice == FailedGameChoice::Stop) {
                summary.stopped = true;
                break;
            }
            if (choice == FailedGameChoice::SkipAll) asking = false;
            summary.faultySkipped.push_back(text);
        }
        reader.skipFailedGame();
    }
    m_reader = nullptr;
    m_game = 0;
    m_progress.setBytesRead(bytes.size(), bytes.size());
    m_progress.setStatus("Ready");
    summary.message = importCompletionMessage(summary, m_mode);
    return summary;
}

std::optional<std::string> PdnImport::readFile(const std::string& path, std::string& contents)
{
    contents.clear();
    int errorCode = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        // The room of the whole file at once, when its size can be told.
        if (std::fseek(file, 0, SEEK_END) == 0) {
            if (const long size = std::ftell(file); size > 0) contents.reserve(static_cast<std::size_t>(size));
            std::rewind(file);
        }
        char buffer[1 << 16];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, count);
        if (std::ferror(file)) errorCode = errno != 0 ? errno : EIO;
        std::fclose(file);
    } else {
        errorCode = errno != 0 ? errno : ENOENT;
    }
    if (errorCode == 0) return std::nullopt;
    return "The file " + path + " could not be read: " + std::strerror(errorCode) + ".";
}

PdnImportSummary PdnImport::runFile(const std::string& path)
{
    std::string contents;
    const std::optional<std::string> unreadable = readFile(path, contents);
    if (!unreadable) return run(contents);

    m_progress.reportError(*unreadable);
    m_progress.setStatus("Ready");
    PdnImportSummary summary;
    summary.unreadable = true;
    summary.message = importCompletionMessage(summary, m_mode);
    return summary;
}

} // namespace cb
