#include "commands.h"

#include "clilibrary.h"
#include "gamedocument.h"
#include "gamefiles.h"
#include "gamestorage.h"
#include "librarymaintenance.h"
#include "mappedfile.h"
#include "programfolder.h"
#include "prompter.h"
#include "sessionflags.h"
#include "silentprompter.h"
#include "terminaltext.h"

#include <cstdio>

namespace cb::cli {
namespace {

// What a game window would show while the Voltaris reading clicks its board ("Illegal move!",
// a full move list), on standard error; questions are answered No.
class PrintingPrompter : public SilentPrompter {
public:
    Answer show(const Message& message) override
    {
        printLine(stderr, message.text);
        return SilentPrompter::show(message);
    }
};

// A regular file only: a FIFO would block and a device such as /dev/zero never ends.
bool readFile(const std::string& path, MappedFile& file)
{
    const std::optional<std::string> problem = file.open(path);
    if (problem) std::fprintf(stderr, "crownbook-cli: cannot read %s: %s\n", path.c_str(), problem->c_str());
    return !problem;
}

enum class GameFile { Text, Voltaris };

// Enters the file into a new game as the game window would, prints the message that stopped
// the entering, if any, and saves the game when the file gave it anything.
int importGameFile(const Args& args, GameFile kind, const char* usageLine)
{
    if (args.size() != 2 || args[0].empty() || args[0][0] == '-') return usage(usageLine);
    MappedFile file;
    if (!readFile(args[1], file)) return 1;
    CliLibrary library(args[0], CliLibrary::Use::Write);
    if (!library.ok()) return 1;
    Database& db = library.db();
    if (const std::optional<QString> problem = libraryWriteProblem(db)) {
        std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(*problem));
        return 1;
    }

    PrintingPrompter prompter;
    SessionFlags flags;
    GameDocument doc(prompter, flags);
    GameStorage storage(db);
    const std::optional<int> notSpecified = storage.notSpecifiedPlayer();
    if (!notSpecified) {
        std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    doc.setNotSpecifiedPlayer(*notSpecified);

    const std::string_view data = file.bytes();
    const std::string stop =
        kind == GameFile::Text
            ? enterTextGame(doc, flags, data)
            : importVoltarisGame(db, doc, flags, data, QString::fromLocal8Bit(args[1].c_str()));
    // The message may name the file, whose name is printed as visible text.
    if (!stop.empty()) printLine(stderr, stop);
    if (!doc.isModified()) {
        if (stop.empty()) std::fprintf(stderr, "crownbook-cli: %s holds no game to save\n", args[1].c_str());
        return 1;
    }

    flags.interactive = false;
    if (const std::optional<SaveFailure> failure = storage.save(doc, prompter, flags)) {
        std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(failure->message));
        return 1;
    }
    std::printf("Game #%d saved.\n", doc.gameNumber());
    return stop.empty() ? 0 : 1;
}

} // namespace

int runImportText(const Args& args)
{
    return importGameFile(args, GameFile::Text, "import-text LIBRARY FILE");
}

int runImportVoltaris(const Args& args)
{
    return importGameFile(args, GameFile::Voltaris, "import-voltaris LIBRARY FILE");
}

// Writes a stored game as a Voltaris game file, with the settings block of the program
// folder's default game file.
int runExportVoltaris(const Args& args)
{
    constexpr const char* Usage = "export-voltaris LIBRARY GAME FILE";
    if (args.size() != 3 || args[0].empty() || args[0][0] == '-') return usage(Usage);
    const std::optional<std::int64_t> number = positiveNumber(args[1]);
    if (!number) {
        std::fprintf(stderr, "crownbook-cli: bad game number \"%s\"\n", args[1].c_str());
        return usage(Usage);
    }

    const std::optional<QString> path = pathArgument(args[2]);
    if (!path) return 1;
    CliLibrary library(args[0]);
    if (!library.ok()) return 1;
    Database& db = library.db();
    SilentPrompter prompter;
    SessionFlags flags;
    flags.interactive = false;
    GameDocument doc(prompter, flags);
    if (const std::optional<QString> error = GameStorage(db).load(doc, *number)) {
        std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(*error));
        return 1;
    }
    if (const std::optional<QString> error = writeVoltarisGameFile(
            db, doc, *path, installationFile(QString::fromLatin1(VoltarisDefaultFileName)))) {
        std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(*error));
        return 1;
    }
    std::printf("Game #%lld written to %s.\n", static_cast<long long>(*number), args[2].c_str());
    return 0;
}

} // namespace cb::cli
