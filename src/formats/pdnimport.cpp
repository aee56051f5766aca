/*
 * Drives a PdnReader over a text and carries each game through the sink: begun, read, then saved,
 * or discarded when it fails. The work is done in the loop of runPart; run calls it without a
 * limit, and runFile calls run on a mapped file, lending the mapping through m_file so that the
 * loop can let passed pages go. The mode decides whether a failure ends the loop, is reported and
 * passed over, or is put to the user. Counts gather in one summary, from which the closing message
 * is built last.
 */
#include "pdnimport.h"

#include "mappedfile.h"
#include "pdngamesink.h"
#include "pdnimportprogress.h"
#include "pdnreader.h"

#include <algorithm>

namespace cb {

std::string importErrorText(const std::string& message, int line, int game)
{
    return message + " in line " + std::to_string(line) + " (game #" + std::to_string(game) + ")";
}

std::string renumberedErrorText(const std::string& text, int as, int game)
{
    // Only an exact ending is replaced: with as 3 and game 12, "... (game #3)" becomes "... (game
    // #12)", and a text that ends otherwise comes back unchanged. The size test must precede the
    // subtraction, which would wrap for a shorter text.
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
    if (summary.notStored > 0) message += ", " + std::to_string(summary.notStored) + " games not stored";
    message += ".";
    if (summary.faultySkipped.empty()) return message;
    const std::vector<std::string>& list = summary.faultySkipped;
    message += "\r\n\r\n" + std::to_string(list.size()) + " games skipped:";
    const std::size_t listed = std::min(list.size(), MaxListedSkips);
    for (std::size_t i = 0; i < listed; ++i) message += "\r\n" + list[i];
    // With 25 skipped games, 20 are listed and "and 5 more." follows.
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
    // Cleared first, so that a run that ends before its limit does not show the place of an
    // earlier one.
    m_partEnd.reset();
    PdnImportSummary summary;
    bool asking = m_mode == PdnImportMode::AskAtError;
    while (!reader.atEnd()) {
        // Passing the limit is not enough: until the reader stands clear, games are still read
        // into this part, which may therefore end well beyond the limit.
        if (reader.place().pos >= limit && reader.standsClear()) {
            m_partEnd = reader.place();
            break;
        }
        m_progress.setBytesRead(reader.bytesRead(), bytes.size());
        if (m_file) m_file->release(reader.place().pos);
        if (m_progress.stopRequested()) {
            summary.stopped = true;
            break;
        }
        // Failed games take a number too: after 4 imported and 2 failed, the next is game 7.
        const int game = summary.imported + summary.failed + 1;
        m_game = game;
        const std::string number = std::to_string(game);
        m_progress.setStatus("Importing PGN game file #" + number);

        // A sink that cannot even start a game cannot take any later one either.
        std::optional<PdnError> error;
        // Set only when beginGame fails, so that no discardGame follows for a game that never
        // began. A fatal error from saving is marked in error alone, and that game is still
        // discarded.
        bool fatal = false;
        if (SinkError begun = m_sink.beginGame()) {
            error = PdnError{begun->message, PdnError::Base, true};
            fatal = true;
        } else {
            error = reader.readGame(m_sink);
            // The reader may ask to read the same game again. What the sink took from the first
            // attempt is dropped and a new game begun, or its moves would be doubled.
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
            // A note may be reported without counting here, and a game with several counting notes
            // adds one to withNotes.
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
        // An error without a line of its own, such as one from beginGame or saveGame, is given the
        // line the reader has reached.
        const std::string text =
            importErrorText(error->message, error->line > 0 ? error->line : reader.lineCount(), game);
        // A fatal error is reported and ends the run in all modes; the user is not asked, since
        // skipping would not help.
        if (m_mode != PdnImportMode::AskAtError || error->fatal) {
            m_progress.reportError(text);
            if (m_mode != PdnImportMode::KeepGoing || error->fatal) break;
        } else {
            // After SkipAll the question is no longer put, but the later failures are still listed
            // in the summary.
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
    // The reader is local to this call, so the pointer to it must not outlive the loop.
    m_reader = nullptr;
    m_game = 0;
    m_progress.setBytesRead(bytes.size(), bytes.size());
    m_progress.setStatus("Ready");
    summary.message = importCompletionMessage(summary, m_mode);
    return summary;
}

std::string PdnImport::unreadableFileText(const std::string& path, const std::string& reason)
{
    return "The file " + path + " could not be read: " + reason + ".";
}

std::string PdnImport::cutShortFileText(const std::string& path)
{
    return "The file " + path +
           " could not be read to its end: another program cut it short while it was read.";
}

PdnImportSummary PdnImport::runFile(const std::string& path)
{
    MappedFile file;
    std::optional<std::string> unreadable = file.open(path);
    PdnImportSummary summary;
    if (!unreadable) {
        m_file = &file;
        summary = run(file.bytes());
        // The mapping ends with this function, so a later run must not find a pointer to it.
        m_file = nullptr;
        // Asked only after the reading, since the file can shrink at any moment during it. The
        // counts of the games already read stay in the summary.
        if (!file.cutShort()) return summary;
        unreadable = cutShortFileText(path);
    } else {
        unreadable = unreadableFileText(path, *unreadable);
    }
    m_progress.reportError(*unreadable);
    m_progress.setStatus("Ready");
    summary.unreadable = true;
    summary.message = importCompletionMessage(summary, m_mode);
    return summary;
}

} // namespace cb
