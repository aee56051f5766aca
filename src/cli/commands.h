#pragma once

#include <string>
#include <vector>

// The commands of crownbook-cli. Each takes the arguments after the command name and returns
// the exit status: 0 success, 1 an error (message printed), 2 bad arguments (usage printed).
namespace cb::cli {

using Args = std::vector<std::string>;

int runPerft(const Args& args);        // perft DEPTH [--fen FEN]
int runCodes(const Args& args);        // codes FEN
int runMoves(const Args& args);        // moves FEN
int runNewLibrary(const Args& args);   // new-library PATH
int runInfo(const Args& args);         // info LIBRARY
int runShow(const Args& args);         // show LIBRARY GAME
int runImportPdn(const Args& args);    // import-pdn LIBRARY FILE [--keep-going] [--skip-duplicates]
int runCheckPdn(const Args& args);     // check-pdn FILE
int runExport(const Args& args);       // export LIBRARY GAME [--pdn] [--board] [--numbers]
int runExportPdn(const Args& args);     // export-pdn LIBRARY [GAME...]
int runExportPdf(const Args& args);     // export-pdf LIBRARY FILE [GAME...]
int runExportHtml(const Args& args);    // export-html LIBRARY FILE [GAME...]
int runCheck(const Args& args);        // check LIBRARY
int runImportText(const Args& args);     // import-text LIBRARY FILE
int runImportVoltaris(const Args& args); // import-voltaris LIBRARY FILE
int runExportVoltaris(const Args& args); // export-voltaris LIBRARY GAME FILE
int runCompact(const Args& args);      // compact LIBRARY
int runImportLibrary(const Args& args); // import-library LIBRARY OTHER
int runFrom(const Args& args);         // from LIBRARY (--fen FEN | --moves MOVES)
int runTo(const Args& args);           // to LIBRARY (--fen FEN | --moves MOVES)
// stats LIBRARY [games | openings [N] [--by-strength] | results | players [--by-percentage] | placement]
int runStats(const Args& args);
int runFind(const Args& args);         // find LIBRARY (--fen FEN | --moves "...") [--runup | --mask | --similar N]
int runTree(const Args& args);         // tree LIBRARY [--moves "..." | --fen FEN]

// Prints "usage: crownbook-cli <line>" to standard error and returns 2.
int usage(const std::string& line);

} // namespace cb::cli
