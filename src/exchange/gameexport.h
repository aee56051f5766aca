#pragma once

#include "checkerfont.h"
#include "exportgametext.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace cb {

class Database;
class GameDocument;
class SettingsFile;

// What the game export reads from the settings file at every export, with the defaults the
// Options dialog shows for absent keys: section "Settings", keys PGN "0", IncludeBoard "1",
// IncludeMoveNumbers "1" (non-zero numeric values switch them on) and WordProcessor (the
// platform's "xdg-open"); section "CheckerFont" for the diagrams.
struct ExportSettings {
    static constexpr const char* DefaultWordProcessor = "xdg-open";
    // The values the Options dialog shows for keys the settings file does not hold; the export
    // reads the same, so a fresh installation exports what the dialog shows.
    static constexpr const char* DefaultPgn = "0";
    static constexpr const char* DefaultIncludeBoard = "1";
    static constexpr const char* DefaultIncludeMoveNumbers = "1";

    GameExportOptions options;
    QString wordProcessor = QString::fromLatin1(DefaultWordProcessor);
    CheckerFont font;

    static ExportSettings read(const SettingsFile& settings);
};

// The fundamental result that a result text counts as, for the Result tag of a PDN-style
// export: the "Result Score" of the first "Results" row (lowest key) whose description is the
// text, then the description of the Category 0 row with that score; both values are bound.
// A game with no result, or with a result that counts as none (such as "*", which an import
// adds without a score), meets the not-specified result, whose description is empty; PDN
// writes that as "*", so the file imports again. The message when the text has no row, its
// row no score or its score no fundamental row, or on an engine error.
std::optional<QString> fundamentalResult(Database& db, const std::string& resultText, std::string& out);

// The export input of doc's game: its information with the player names read from "Players"
// (the names the document holds when a player's row is gone), the fundamental result when
// pdnStyle, the set-up start, the board, and the moves in list order with the current entry
// marked. The message when the fundamental result cannot be found, or on an engine error.
std::optional<QString> gameExportInput(Database& db, const GameDocument& doc, bool pdnStyle,
                                       GameExportInput& out);

// A player's name for a PDN tag that the import reads back as the same last and first names:
// "Last,First" (or the last name alone), or "First Last" where the import's reading of names
// (a first initial "J.Smith", "Last, First", "First Last") would take the first form apart
// otherwise, as for a last name "R.L." whose first name is "Fortman".
std::string pdnPlayerName(const std::string& last, const std::string& first);

// The moves of doc's game in list order as the standard PDN form writes them (pdnMoveText, each
// in the position it is played from).
std::vector<std::string> standardMoveTexts(const GameDocument& doc);

// The export text of doc's game as the file holds it: exportGameText followed by one more line
// end. The message as gameExportInput gives it.
std::optional<QString> gameExportFileText(Database& db, const GameDocument& doc,
                                          const ExportSettings& settings, std::string& out);

} // namespace cb
