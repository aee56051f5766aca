/*
 * Plays the games of a PDN run into hidden documents and stores them in batches. The first
 * beginGame starts the run, which opens the batch, creates the information importer and notes the
 * interactive flag; finish or endRun closes it again. A failure of one game leaves the run open
 * for the next, whereas an engine failure ends it and sets m_failed, after which no run starts.
 * The calls that fill or save a game need a successful beginGame before them, since they use its
 * document unchecked.
 */
#include "libraryimportsink.h"

#include "database.h"
#include "gamedocument.h"
#include "pdnimportprogress.h"
#include "playernames.h"
#include "sessionflags.h"
#include "squares.h"

namespace cb {
namespace {

SinkFailure gameFailure(const std::string& message)
{
    // The false marks the failure as not fatal, so that only this game is given up.
    return SinkFailure{message, false};
}

} // namespace

LibraryImportSink::LibraryImportSink(Database& db, Prompter& prompter, SessionFlags& flags, int flushEvery)
    : m_db(db), m_prompter(prompter), m_flags(flags), m_batch(db, flushEvery)
{
}

LibraryImportSink::~LibraryImportSink()
{
    // A run that was never finished keeps nothing of its last batch (SaveBatch rolls it back).
    endRun();
}

SinkError LibraryImportSink::startRun()
{
    // m_running is set last, so a failure on the way makes endRun return early, before it could
    // write back an interactive flag that was not yet noted.
    if (m_failed) return SinkFailure{"The import has ended after a database error.", true};
    const std::optional<int> notSpecified = notSpecifiedPlayerId(m_db);
    if (!notSpecified) return engineFailure(m_db.lastError());
    if (const std::optional<QString> error = m_batch.begin()) return engineFailure(*error);
    m_notSpecified = *notSpecified;
    m_information.emplace(m_db);
    m_wasInteractive = m_flags.interactive;
    m_running = true;
    return std::nullopt;
}

void LibraryImportSink::endRun()
{
    m_doc.reset();
    if (!m_running) return;
    // The importer remembers rows it added in the open batch. It must go along with them, or a
    // later run could use keys that the abort has rolled back.
    m_information.reset();
    m_batch.abort();
    m_flags.interactive = m_wasInteractive;
    m_running = false;
}

SinkFailure LibraryImportSink::engineFailure(const QString& message)
{
    m_failed = true;
    endRun();
    return SinkFailure{message.toStdString(), true};
}

SinkError LibraryImportSink::beginGame()
{
    if (!m_running) {
        if (SinkError error = startRun()) return error;
    }
    // Each game gets a new hidden document, so that nothing of one game (its information, start
    // position, a square left selected) carries over to the next.
    m_flags.interactive = false;
    // The player id was read once in startRun, which saves a query per game.
    m_doc = std::make_unique<GameDocument>(m_prompter, m_flags);
    m_doc->setNotSpecifiedPlayer(m_notSpecified);
    return std::nullopt;
}

SinkError LibraryImportSink::setStartPosition(const Position& start)
{
    if (std::optional<std::string> refusal = m_doc->setStartPosition(start)) return gameFailure(*refusal);
    return std::nullopt;
}

MoveOutcome LibraryImportSink::enterMove(int fromStandard, int toStandard)
{
    // The flag is the only sign that a move was made, so it is cleared first; a value left from
    // the previous move would make a refused one look accepted. A refused move returns false
    // without a failure, unlike a full move list.
    m_flags.moveMade = 0;
    m_doc->clickBoardSquare(indexFromStandard(fromStandard));
    const GameDocument::ClickResult result = m_doc->clickBoardSquare(indexFromStandard(toStandard));
    // A legal move the move list has no room for is refused with the document's own reason.
    if (result == GameDocument::ClickResult::RecordFull) return {false, gameFailure(m_doc->lastError())};
    return {m_flags.moveMade != 0, std::nullopt};
}

SinkError LibraryImportSink::annotate(std::string_view marker, std::string_view comment)
{
    // At the start position there is no move to annotate; the document ignores it, as a game
    // window does.
    m_doc->Annotate(marker, comment);
    return std::nullopt;
}

SinkError LibraryImportSink::openVariation()
{
    m_doc->OpenVariation();
    return std::nullopt;
}

SinkError LibraryImportSink::closeVariation()
{
    m_doc->CloseVariation();
    return std::nullopt;
}

SinkError LibraryImportSink::importInformation(const PdnInformation& information)
{
    // The importer reports only engine errors, so each failure here is fatal to the run.
    if (const std::optional<QString> error =
            m_information->importInformation(*m_doc, information.black, information.white, information.result,
                                             information.date, information.eventAndRound, information.site))
        return engineFailure(*error);
    return std::nullopt;
}

SinkError LibraryImportSink::saveGame()
{
    if (const std::optional<SaveFailure> failure = m_batch.save(*m_doc)) {
        // After a refusal the batch stays open and the document remains until discardGame or the
        // next beginGame replaces it.
        if (failure->kind == SaveFailure::Kind::Refused) return gameFailure(failure->message.toStdString());
        // The batch has rolled itself back already.
        return engineFailure(failure->message);
    }
    m_doc.reset();
    return std::nullopt;
}

void LibraryImportSink::discardGame()
{
    // Only the document goes. Player, event or site rows that its information added stay in the
    // batch.
    m_doc.reset();
}

std::optional<QString> LibraryImportSink::finish()
{
    m_doc.reset();
    // A run that an engine failure ended is no longer running, so its error, already returned by
    // the failing call, is not given twice.
    if (!m_running) return std::nullopt;
    m_information.reset();
    const std::optional<QString> error = m_batch.finish();
    m_flags.interactive = m_wasInteractive;
    // This keeps the destructor's endRun from aborting the finished batch. After a successful
    // finish another beginGame may start a new run.
    m_running = false;
    if (error) m_failed = true;
    return error;
}

PdnImportSummary importPdnFile(Database& db, Prompter& prompter, SessionFlags& flags,
                               PdnImportProgress& progress, const std::string& path, PdnImportMode mode,
                               int flushEvery)
{
    LibraryImportSink sink(db, prompter, flags, flushEvery);
    PdnImportSummary summary = PdnImport(sink, progress, mode).runFile(path);
    const int saved = summary.imported;
    // The last batch is committed here, so storedGames is final only after this call.
    if (const std::optional<QString> error = sink.finish())
        progress.reportError(error->toStdString() +
                             " (the games read since the last commit were not stored)");
    if (sink.storedGames() == saved) return summary;

    // With 250 games saved, 100 per batch and a failed final commit, 200 are stored: imported
    // drops to 200 and failed grows by 50. The message was composed from the old counts and is
    // made anew.
    summary.imported = sink.storedGames();
    summary.failed += saved - sink.storedGames();
    summary.message = importCompletionMessage(summary, mode);
    return summary;
}

} // namespace cb
