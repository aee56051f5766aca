#pragma once

#include <string>
#include <string_view>

namespace cb {

class PdnGameSink;
class PdnImportProgress;

enum class PdnImportMode {
    StopAtError, // the first failing game ends the import (the menu command)
    KeepGoing,   // each failing game is reported and reading goes on with the next game
};

struct PdnImportSummary {
    int imported = 0;
    int failed = 0;
    bool stopped = false;    // the user stopped the import between games
    bool unreadable = false; // the file could not be read (reported, no game read)
    // "N games imported."; in keep-going mode "N games imported, K games failed.".
    std::string message;
};

// The import run: reads every game of a PDN text into the sink, one game at a time (begin,
// read, save; a failing game is discarded), and reports through the progress interface. Games
// saved before a failure stay. The game number in the error texts is the game's place in the
// file, so in keep-going mode it counts the failed games too. An error of the sink when a game
// begins, or one it calls fatal, ends a keep-going import as well.
class PdnImport {
public:
    PdnImport(PdnGameSink& sink, PdnImportProgress& progress,
              PdnImportMode mode = PdnImportMode::StopAtError);

    PdnImportSummary run(std::string_view bytes);
    // Reads the whole file first. A file that cannot be read is reported with the system's
    // message, line 0 and game 1, and gives the count 0.
    PdnImportSummary runFile(const std::string& path);

private:
    std::string completionMessage(int imported, int failed) const;

    PdnGameSink& m_sink;
    PdnImportProgress& m_progress;
    PdnImportMode m_mode;
};

} // namespace cb
