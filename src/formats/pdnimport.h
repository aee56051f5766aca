#pragma once

#include "pdnreader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

class MappedFile;
class PdnGameSink;
class PdnImportProgress;

enum class PdnImportMode {
    StopAtError, // the first failing game ends the import (the menu command)
    KeepGoing,   // each failing game is reported and reading goes on with the next game
    AskAtError,  // the progress asks at each failing game: skip it, skip all, or stop (with
                 // the keep-going rescues)
};

struct PdnImportSummary {
    int imported = 0;
    int withNotes = 0; // of the imported games, those with a broken variation kept as a comment
    int failed = 0;
    int skipped = 0;         // duplicates not stored (see LibraryImportSink)
    // Games read whole that the library did not store because it failed (a full disk, another
    // engine error): those rolled back with it, and in keep-going mode the games read after it.
    int notStored = 0;
    bool stopped = false;    // the user stopped the import between games
    bool unreadable = false; // the file could not be read, or not to its end (reported)
    bool refused = false;    // the library cannot be written (reported, nothing read, no message)
    bool fatal = false;      // a failure that no later game can get past (the library's engine)
    // The faulty games left out after a Skip or Skip All, as their errors read.
    std::vector<std::string> faultySkipped;
    // "N games imported."; in keep-going mode "N games imported, K games failed.". With notes
    // "N games imported (W with notes)", with duplicates skipped ", D duplicates skipped" before
    // the period, and with games the library did not store ", S games not stored". After a
    // stop "The import was stopped after N games." with the same additions.
    // The faulty games skipped follow, one a line (at most MaxListedSkips, then how many more).
    std::string message;
};

inline constexpr std::size_t MaxListedSkips = 20;

// The completion message of a summary's counts, as PdnImportSummary::message describes it.
std::string importCompletionMessage(const PdnImportSummary& summary, PdnImportMode mode);
// A game's error or note as the import reports it: message & " in line " & line & " (game #" &
// game & ")".
std::string importErrorText(const std::string& message, int line, int game);
// The same text of game #game, for a text importErrorText made for game #as.
std::string renumberedErrorText(const std::string& text, int as, int game);

// The import run: reads every game of a PDN text into the sink, one game at a time (begin,
// read, save; a failing game is discarded), and reports through the progress interface. Games
// saved before a failure stay. The game number in the error texts is the game's place in the
// file, so in keep-going mode it counts the failed games too. An error of the sink when a game
// begins, or one it calls fatal, ends a keep-going import as well. The notes of a game read
// (PdnNote) are reported after it is saved; they never make it fail. In keep-going and
// ask-at-error mode a game whose fault lies inside a variation is read again with that
// variation kept as a comment, and counts as imported with notes (so is a game without a result:
// PdnReader::setKeepGoingRescues).
class PdnImport {
public:
    PdnImport(PdnGameSink& sink, PdnImportProgress& progress,
              PdnImportMode mode = PdnImportMode::StopAtError);

    PdnImportSummary run(std::string_view bytes);
    // Reads the file at path, mapped (MappedFile): the pages the reading has passed leave
    // memory, so the run takes no more memory for a large file than for a small one. A file
    // that cannot be read, or is no regular file (a folder, a FIFO, a device), is reported as
    // unreadableFileText gives it (no line or game: none was read), and gives the count 0; so
    // is a file cut short by another program while it was read, after the games read.
    PdnImportSummary runFile(const std::string& path);
    // "The file <path> could not be read: <reason>."
    static std::string unreadableFileText(const std::string& path, const std::string& reason);
    // The report of a file that another program cut short while it was read.
    static std::string cutShortFileText(const std::string& path);

    // One part of a text, for reading a text in parts, each by a run of its own: the games from
    // the place from on, up to the first game that starts clear at or after the byte limit,
    // which is left for the next part (partEnd() then says where it starts). The games are
    // numbered from 1 within the part. Read part after part, with each part taken up where the
    // one before ended, the parts give the games, errors and notes of one run over the text.
    PdnImportSummary runPart(std::string_view bytes, const PdnReader::Place& from, std::size_t limit);
    // Where the last run's part ended: the place of the game it left; nothing when the run
    // ended before its limit (the end of the text, a stop, an error that ends the run).
    const std::optional<PdnReader::Place>& partEnd() const { return m_partEnd; }

    // While run() is under way, for a sink that stores its games after the run has moved on
    // and reports on them itself: the game being read (its place in the file, as the error
    // texts number it) and the reader, with its line count and the notes of the game just
    // read. Null and 0 outside run().
    const PdnReader* reader() const { return m_reader; }
    int currentGame() const { return m_game; }

private:
    PdnGameSink& m_sink;
    PdnImportProgress& m_progress;
    PdnImportMode m_mode;
    const PdnReader* m_reader = nullptr;
    const MappedFile* m_file = nullptr; // runFile's, whose pages the reading lets go behind it
    int m_game = 0;
    std::optional<PdnReader::Place> m_partEnd;
};

} // namespace cb
