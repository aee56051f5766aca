#include "commands.h"

#include "clilibrary.h"
#include "gamedocument.h"
#include "gameexport.h"
#include "gamestorage.h"
#include "programfolder.h"
#include "prompter.h"
#include "publishedgame.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "silentprompter.h"
#include "terminaltext.h"

#include <cstdio>

namespace cb::cli {
namespace {

constexpr const char* Usage = "export LIBRARY GAME [--pdn] [--board] [--numbers]";

// The tool asks nothing and shows nothing: errors are printed by the command itself.

} // namespace

// Prints the text that Game > Export writes into its file, CR LF line ends included, for a
// stored game: the style and parts given by the options (each off when not given), the glyphs
// of the [CheckerFont] section of the program folder's settings file. The current position is
// the end of the main line.
int runExport(const Args& args)
{
    std::vector<std::string> operands;
    GameExportOptions options;
    for (const std::string& arg : args) {
        if (arg == "--pdn")
            options.pdnStyle = true;
        else if (arg == "--board")
            options.includeBoard = true;
        else if (arg == "--numbers")
            options.includeMoveNumbers = true;
        else if (arg.size() > 1 && arg[0] == '-')
            return usage(Usage);
        else
            operands.push_back(arg);
    }
    if (operands.size() != 2) return usage(Usage);
    const std::optional<std::int64_t> number = positiveNumber(operands[1]);
    if (!number) {
        std::fprintf(stderr, "crownbook-cli: bad game number \"%s\"\n", operands[1].c_str());
        return usage(Usage);
    }

    CliLibrary library(operands[0]);
    if (!library.ok()) return 1;
    Database& db = library.db();
    SilentPrompter prompter;
    SessionFlags flags;
    flags.interactive = false;
    GameDocument doc(prompter, flags);
    if (const std::optional<QString> error = GameStorage(db).load(doc, *number)) {
        printLine(stderr, "crownbook-cli: " + error->toStdString());
        return 1;
    }
    // The export's current-position diagram stands at the end of the main line.
    doc.positionAtEntry(lastTrunkEntry(doc));

    ExportSettings settings =
        ExportSettings::read(SettingsFile(programFile(QStringLiteral("crownb2.ini")), prompter));
    settings.options = options;
    std::string text;
    if (const std::optional<QString> error = gameExportFileText(db, doc, settings, text)) {
        printLine(stderr, "crownbook-cli: " + error->toStdString());
        return 1;
    }
    // Written as the export file holds it, but for control characters that a terminal would obey.
    const std::string visible = visibleText(text);
    std::fwrite(visible.data(), 1, visible.size(), stdout);
    return 0;
}

} // namespace cb::cli
