#include "libraryimportsink.h"

#include "database.h"
#include "gamedocument.h"
#include "hiddengamesink.h"
#include "librarymaintenance.h"
#include "pdnimportprogress.h"
#include "pdnreadahead.h"
#include "playernames.h"
#include "sessionflags.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <functional>

namespace cb {
namespace {

// The fields that make two games the same, in one text: the record text (moves and start
// position), the players, event, date, round and result.
std::string duplicateKey(std::string_view record, int black, int white, const std::string& event,
                         std::int32_t date, const std::string& round, const std::string& result)
{
    std::string key;
    key.reserve(record.size() + event.size() + round.size() + result.size() + 40);
    key.append(record);
    for (const std::string& part : {std::to_string(record.size()), std::to_string(black),
                                    std::to_string(white), std::to_string(date), event, round, result}) {
        key += '\x1F';
        key += part;
    }
    return key;
}

std::uint64_t keyHash(const std::string& key)
{
    return std::hash<std::string>{}(key);
}

// The games' fields as the document holds them once loaded: the texts of their rows, an empty
// text for Null, the not-specified player for a Null player.
const QString GameKeyFields = QStringLiteral(
    R"(SELECT g."GameID", g."Initial Position/Moves", g."Player1", g."Player2", e."Event Description", )"
    R"(g."Date", g."Round/Game", r."Result Description" FROM "Games" g )"
    R"(LEFT JOIN "Events" e ON e."EventID" = g."Event" LEFT JOIN "Results" r ON r."ResultID" = g."Result")");

std::string rowKey(const QSqlQuery& row, int notSpecified)
{
    const QByteArray record = row.value(1).toByteArray();
    const auto player = [&](int column) {
        return row.value(column).isNull() ? notSpecified : row.value(column).toInt();
    };
    return duplicateKey(std::string_view(record.constData(), static_cast<std::size_t>(record.size())),
                        player(2), player(3), row.value(4).toString().toStdString(), row.value(5).toInt(),
                        row.value(6).toString().toStdString(), row.value(7).toString().toStdString());
}

} // namespace

LibraryImportSink::LibraryImportSink(Database& db, SessionFlags& flags, int flushEvery)
    : m_db(db), m_flags(flags), m_batch(db, flushEvery)
{
    // The server finds or adds the run's new players while the other rows are written.
    m_batch.setBeforeFlush([this]() -> std::optional<QString> {
        return m_information ? m_information->startWritingGathered() : std::nullopt;
    });
    m_batch.setBeforeInsert([this]() -> std::optional<QString> {
        return m_information ? m_information->finishWritingGathered() : std::nullopt;
    });
}

LibraryImportSink::~LibraryImportSink()
{
    // A run that was never finished keeps nothing of its last batch (SaveBatch rolls it back).
    endRun();
}

SinkError LibraryImportSink::begin()
{
    if (m_running) return std::nullopt;
    if (m_failed) return SinkFailure{"The import has ended after a database error.", true};
    const std::optional<int> notSpecified = notSpecifiedPlayerId(m_db);
    if (!notSpecified) return engineFailure(m_db.lastError());
    if (const std::optional<QString> error = m_batch.begin()) return engineFailure(*error);
    m_notSpecified = *notSpecified;
    if (m_skipDuplicates) {
        if (const std::optional<QString> error = readLibraryGames()) return engineFailure(*error);
    }
    m_information.emplace(m_db, newRows());
    m_wasInteractive = m_flags.interactive;
    m_flags.interactive = false;
    m_running = true;
    return std::nullopt;
}

void LibraryImportSink::endRun()
{
    if (!m_running) return;
    m_information.reset();
    m_batch.abort();
    m_flags.interactive = m_wasInteractive;
    m_running = false;
}

// On a server the run's new players wait for the flush as well, unless duplicates are skipped:
// the check compares games by their players' keys as it imports them.
InformationImporter::NewRows LibraryImportSink::newRows() const
{
    using NewRows = InformationImporter::NewRows;
    return !m_batch.gathers() ? NewRows::AtOnce : m_skipDuplicates ? NewRows::Gathered : NewRows::GatheredWithPlayers;
}

SinkFailure LibraryImportSink::engineFailure(const QString& message)
{
    m_failed = true;
    endRun();
    return SinkFailure{message.toStdString(), true};
}

std::optional<QString> LibraryImportSink::readLibraryGames()
{
    m_gamesByHash.clear();
    m_runKeys.clear();
    std::optional<QSqlQuery> rows = m_db.select(GameKeyFields);
    if (!rows) return m_db.lastError();
    while (rows->next())
        m_gamesByHash.emplace(keyHash(rowKey(*rows, m_notSpecified)), rows->value(0).toLongLong());
    return std::nullopt;
}

// Only a game whose hash is met is read again, to tell a duplicate from a hash collision.
std::optional<QString> LibraryImportSink::isDuplicate(const std::string& key, std::uint64_t hash,
                                                      bool& duplicate)
{
    duplicate = m_runKeys.count(key) > 0;
    const auto [first, last] = m_gamesByHash.equal_range(hash);
    for (auto it = first; it != last && !duplicate; ++it) {
        std::optional<QSqlQuery> row = m_db.select(GameKeyFields + QStringLiteral(R"( WHERE g."GameID" = ?)"),
                                                   {QVariant::fromValue(it->second)});
        if (!row) return m_db.lastError();
        duplicate = row->next() && rowKey(*row, m_notSpecified) == key;
    }
    return std::nullopt;
}

SinkError LibraryImportSink::store(PlayedGame& game)
{
    if (SinkError error = begin()) return error;
    GameDocument& doc = *game.doc;
    doc.setNotSpecifiedPlayer(m_notSpecified);
    const PdnInformation& information = game.information;
    if (const std::optional<QString> error =
            m_information->importInformation(doc, information.black, information.white, information.result,
                                             information.date, information.eventAndRound, information.site))
        return engineFailure(*error);
    if (!game.parts) game.parts = GameMoveParts::of(doc);
    const GameMoveParts& parts = *game.parts;
    std::string key;
    std::uint64_t hash = 0;
    if (m_skipDuplicates) {
        const GameInformation& info = doc.information();
        // A game the record cannot hold is refused by the save below.
        if (!parts.refusal) {
            key = duplicateKey(parts.record, info.black, info.white, info.event, info.date, info.round, info.result);
            hash = keyHash(key);
            bool duplicate = false;
            if (const std::optional<QString> error = isDuplicate(key, hash, duplicate))
                return engineFailure(*error);
            if (duplicate) {
                ++m_skipped;
                return std::nullopt;
            }
        }
    }
    if (const std::optional<SaveFailure> failure = m_batch.save(doc, &parts)) {
        if (failure->kind == SaveFailure::Kind::Refused) return SinkFailure{failure->message.toStdString(), false};
        // The batch has rolled itself back already.
        return engineFailure(failure->message);
    }
    if (!key.empty()) m_runKeys.insert(std::move(key));
    return std::nullopt;
}

SinkError LibraryImportSink::pause()
{
    if (!m_running) return std::nullopt;
    if (const std::optional<QString> error = m_batch.pause()) return engineFailure(*error);
    m_information.emplace(m_db, newRows());
    return std::nullopt;
}

std::optional<QString> LibraryImportSink::finish()
{
    if (!m_running) return std::nullopt;
    // The final flush writes the reference rows the importer gathered.
    const std::optional<QString> error = m_batch.finish();
    m_information.reset();
    m_flags.interactive = m_wasInteractive;
    m_running = false;
    if (error) m_failed = true;
    return error;
}

PdnImportSummary importPdnFile(Database& db, Prompter&, SessionFlags& flags, PdnImportProgress& progress,
                               const std::string& path, PdnImportMode mode, int flushEvery,
                               bool skipDuplicates)
{
    if (const std::optional<QString> problem = libraryWriteProblem(db)) {
        // Refused once, before anything is read, rather than as a failure of its first game.
        progress.reportError(problem->toStdString());
        PdnImportSummary refused;
        refused.refused = true;
        return refused;
    }
    LibraryImportSink sink(db, flags, flushEvery);
    sink.setSkipDuplicates(skipDuplicates);
    // The calls of a flush's writing, to put "Ready" back after those of the last one.
    int writing = 0;
    sink.setFlushProgress([&] {
        ++writing;
        progress.whileWriting();
    });
    PdnReadAhead reading(path, mode);
    PdnImportSummary summary;
    bool asking = mode == PdnImportMode::AskAtError;
    // False once the library has failed in a keep-going run: the rest of the file is read to
    // tell the games it holds, which are not stored, from those that fail to read.
    bool storing = true;
    std::size_t totalBytes = 0;
    // What PdnImport::run does for each game once it is read, in the same order.
    while (std::optional<PdnReadAhead::Event> event = reading.next()) {
        // Whatever becomes of the game, its document is freed by the reading threads.
        const auto release = qScopeGuard([&] {
            if (event->game) reading.release(std::move(event->game->doc));
        });
        if (event->number == 0) { // the file could not be read
            progress.reportError(event->error);
            continue;
        }
        progress.setBytesRead(event->bytesRead, event->totalBytes);
        totalBytes = event->totalBytes;
        if (progress.stopRequested()) {
            summary.stopped = true;
            break;
        }
        const std::string number = std::to_string(event->number);
        progress.setStatus("Importing PGN game file #" + number);
        if (!storing) {
            if (event->game) {
                ++summary.notStored;
            } else {
                ++summary.failed;
                progress.reportError(event->error);
            }
            continue;
        }
        SinkError failure = sink.begin();
        std::string errorText = failure ? importErrorText(failure->message, event->firstLine, event->number) : "";
        if (!failure && event->game) {
            progress.setStatus("Saving PGN game file #" + number);
            failure = sink.store(*event->game);
            if (failure) errorText = importErrorText(failure->message, event->game->line, event->number);
        } else if (!failure) {
            failure = SinkFailure{event->error, false};
            errorText = event->error;
        }
        if (!failure) {
            ++summary.imported;
            bool withNotes = false;
            for (const PdnNote& note : event->game->notes) {
                progress.reportNote(importErrorText(note.message, note.line, event->number));
                withNotes = withNotes || note.withNotes;
            }
            if (withNotes) ++summary.withNotes;
            continue;
        }
        // A game read whole that the library could not take is not stored; it did not fail.
        if (failure->fatal && event->game)
            ++summary.notStored;
        else
            ++summary.failed;
        if (mode == PdnImportMode::AskAtError && !failure->fatal && asking) {
            if (SinkError paused = sink.pause()) {
                failure = paused;
                errorText = importErrorText(paused->message, event->firstLine, event->number);
            }
        }
        if (mode == PdnImportMode::AskAtError && !failure->fatal) {
            const FailedGameChoice choice =
                asking ? progress.askAboutFailedGame(errorText) : FailedGameChoice::Skip;
            if (choice == FailedGameChoice::Stop) {
                summary.stopped = true;
                break;
            }
            if (choice == FailedGameChoice::SkipAll) asking = false;
            summary.faultySkipped.push_back(errorText);
            continue;
        }
        progress.reportError(errorText);
        summary.fatal = failure->fatal;
        if (mode == PdnImportMode::KeepGoing && failure->fatal) {
            storing = false;
            continue;
        }
        if (mode == PdnImportMode::StopAtError || failure->fatal) break;
    }
    reading.stop();
    summary.unreadable = reading.unreadable();
    if (!summary.stopped && totalBytes > 0) progress.setBytesRead(totalBytes, totalBytes);
    progress.setStatus("Ready");

    summary.skipped = sink.skippedDuplicates();
    const int saved = summary.imported - summary.skipped;
    const int writingBefore = writing;
    const std::optional<QString> finishError = sink.finish();
    if (writing != writingBefore) progress.setStatus("Ready");
    if (const std::optional<QString>& error = finishError) {
        progress.reportError(error->toStdString() +
                             " (the games read since the last commit were not stored)");
        summary.fatal = true;
    } else if (const int lost = saved - sink.storedGames(); lost > 0) {
        // An engine error during a save rolled back the games read since the last commit: the
        // error line names the game it happened at, this one what went with it.
        progress.reportError(lost == 1 ? std::string("1 game read since the last commit was not stored.")
                                       : std::to_string(lost) + " games read since the last commit were not stored.");
        summary.fatal = true;
    }
    summary.imported = sink.storedGames();
    summary.notStored += saved - sink.storedGames();
    summary.message = importCompletionMessage(summary, mode);
    return summary;
}

} // namespace cb
