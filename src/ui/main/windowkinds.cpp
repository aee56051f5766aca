/*
 * Binds the main window to the features behind it. Game windows get hooks that capture nothing and
 * reach storage, prompts and the status line through the window handed to them, so one set can
 * serve several windows. Menu commands are small functions that share ownership of longer-lived
 * command objects, which keeps those objects alive after registration returns. The same import
 * objects answer both the menu and offered files, so a path from either side meets the same state.
 */
#include "windowkinds.h"

#include "appcontext.h"
#include "exportgame.h"
#include "frmcrownbook.h"
#include "frmgame.h"
#include "frmgameinformation.h"
#include "frmgameslist.h"
#include "frmreferencelist.h"
#include "frmstatistics.h"
#include "fromtopositioncommand.h"
#include "gamefilecommands.h"
#include "gamestorage.h"
#include "librarycommands.h"
#include "libraryimportcommand.h"
#include "offeredfiles.h"
#include "pdnimportcommand.h"
#include "positionsearchcommand.h"
#include "prompter.h"
#include "publishgame.h"
#include "sessionflags.h"
#include "silentprompter.h"

#include <memory>

namespace cb {

namespace {

// The entry a stored game opens at: the entry mark a games list hands over is one character
// whose code is the entry number; empty or Null means the start.
int entryNumber(const QVariant& entryMark)
{
    // Strings are tested first because toInt() would read their text as a number: the mark "A"
    // stands for entry 65, its character code, where toInt() would give 0.
    if (entryMark.typeId() == QMetaType::QString) {
        const QString mark = entryMark.toString();
        return mark.isEmpty() ? 0 : mark.at(0).unicode();
    }
    return entryMark.isNull() ? 0 : entryMark.toInt();
}

// Saving is the hook with an order to keep: read the stored moves, save, then tell the games lists
// how old entries map to new ones.
GameWindowHooks gameWindowHooks()
{
    GameWindowHooks hooks;
    hooks.load = [](frmGame& window, int gameNumber, const QVariant& entryMark) {
        GameStorage storage(window.context().database);
        return storage.load(window.document(), gameNumber, entryNumber(entryMark));
    };
    hooks.save = [](frmGame& window) {
        AppContext& c = window.context();
        GameStorage storage(c.database);
        const auto openInformation = [&](GameDocument& document) {
            editGameInformation(c, document, &window);
        };
        // Taken before the save, which may give the document another number; -1 is a game not
        // stored yet.
        const int before = window.document().gameNumber();
        // A search list that marks an entry of the game needs the moves as stored to find that
        // entry again in the game saved.
        SilentPrompter silent;
        // The second read runs with its own prompter and flags, so it stays apart from the ones
        // the user's save uses.
        SessionFlags quiet;
        quiet.interactive = false;
        GameDocument stored(silent, quiet);
        // This must come before the save, which may replace the moves stored under this number.
        // The read is skipped for a new game and when no list marks an entry of this one. The
        // negation shows that load() gives a true value on failure.
        const bool storedRead = before != -1 && frmGamesList::anyListMarks(c, before) &&
                                !GameStorage(c.database).load(stored, before);
        // A true value from the storage means the game was not saved, so the hook turns it round:
        // false for failure, true once saved. Leaving here also keeps the games lists as they
        // were.
        if (storage.save(window.document(), c.prompter, c.flags, openInformation)) return false;
        const int after = window.document().gameNumber();
        const GameTree& saved = window.document().moves();
        // An entry of the old moves is looked up in the saved ones. If entry 12 is now entry 14,
        // the list gets 14; a result of 0 or less, or stored moves that were not read, gives no
        // entry at all.
        frmGamesList::gameSaved(c, before, after, [&](int entry) -> std::optional<int> {
            const int same = storedRead ? stored.moves().sameEntryIn(entry, saved) : -1;
            return same > 0 ? std::optional<int>(same) : std::nullopt;
        });
        // A new game stored under 57 reads "New game saved as #57"; saving it again under its
        // number reads "Game #57 saved as #57".
        if (c.host) {
            c.host->SetStatus(before == -1 ? QStringLiteral("New game saved as #%1").arg(after)
                                           : QStringLiteral("Game #%1 saved as #%2").arg(before).arg(after));
            window.keepStatus();
        }
        return true;
    };
    hooks.informationDialog = [](frmGame& window) { showGameInformation(window.context(), &window); };
    hooks.exportGame = [](frmGame& window) {
        // An empty result means there is no export message to hold, so the status is kept only for
        // a result with text.
        if (!ExportGame(window.context(), window.document()).isEmpty()) window.keepStatus();
    };
    hooks.exportWebPage = [](frmGame& window) { ExportGameWebPage(window.context(), window.document()); };
    hooks.exportGameFile = [](frmGame& window) {
        if (exportVoltarisGame(window.context(), window.document())) window.keepStatus();
    };
    hooks.print = [](frmGame& window, bool preview) {
        PrintGame(window.context(), window.document(), window.monochrome(), preview);
    };
    hooks.moveTextDoubleClick = [](frmGame& window) {
        SaveVoltarisGame(window.context(), window.document(), voltarisDoubleClickFile());
    };
    hooks.find = [](frmGame& window, int selection) {
        // A true result means the search has dealt with the selection; only otherwise are the two
        // position commands considered.
        if (RunPositionSearch(window, selection)) return;
        if (selection == frmGame::FromThisPosition) FromThisPosition(window);
        if (selection == frmGame::ToThisPosition) ToThisPosition(window);
    };
    return hooks;
}

} // namespace

// Each window kind registers itself here, one line per kind
// (window.registerChildKind(ChildKind::..., factory)); the main window's feature commands
// (File > Import, Repair and Compact, Change Database, New Library, the recent libraries, Help >
// Statistics) are filled here too.
void registerWindowKinds(frmCrownbook& window)
{
    window.registerChildKind(ChildKind::Game, frmGame::factory(gameWindowHooks()));
    window.registerChildKind(ChildKind::GamesList, [](AppContext& c) { return new frmGamesList(c); });
    window.registerChildKind(ChildKind::Events, frmReferenceList::factory(ReferenceTable::Events));
    window.registerChildKind(ChildKind::Markers, frmReferenceList::factory(ReferenceTable::Markers));
    window.registerChildKind(ChildKind::Players, frmReferenceList::factory(ReferenceTable::Players));
    window.registerChildKind(ChildKind::Results, frmReferenceList::factory(ReferenceTable::Results));
    window.registerChildKind(ChildKind::Sites, frmReferenceList::factory(ReferenceTable::Sites));
    // The command objects are shared because the functions below outlive this call, and
    // std::function needs captures that can be copied.
    const auto pdn = std::make_shared<PdnImportCommand>(window.context());
    const auto voltaris =
        std::make_shared<GameFileImportCommand>(window.context(), GameFileImportCommand::Kind::Voltaris);
    const auto text =
        std::make_shared<GameFileImportCommand>(window.context(), GameFileImportCommand::Kind::Text);
    window.commands().importPdn = [pdn] { pdn->run(); };
    window.commands().importVoltaris = [voltaris] { voltaris->run(); };
    window.commands().importText = [text] { text->run(); };
    // Both callbacks hold the window by reference, so it must outlive them. The window is also
    // passed as the one to spare, while closeAll() takes care of its child windows first.
    const auto library = std::make_shared<LibraryCommands>(
        window.context(),
        [&window] {
            return LibraryCommands::closeOtherWindows(&window, [&window] { return window.closeAll(); });
        },
        [&window] { window.libraryOpened(); });
    window.commands().changeDatabase = [library] { library->changeDatabase(); };
    window.commands().newLibrary = [library] { library->newLibrary(); };
    window.commands().openRecentLibrary = [library](const QString& path) { library->openRecent(path); };
    window.commands().repairAndCompact = [library] { library->repairAndCompact(); };
    const auto otherLibrary = std::make_shared<LibraryImportCommand>(window.context());
    window.commands().importLibrary = [otherLibrary] { otherLibrary->run(); };
    window.commands().statistics = [&context = window.context()] { showStatistics(context); };

    // Files dropped on the main window or named on the command line go to the same imports.
    FileImports imports;
    // These take a path that is already known. For a library this passes by the file dialog in
    // run(), and so leaves the folder remembered there unchanged; an import already running still
    // turns the new one away, since the object is the same.
    imports.pdn = [pdn](const QString& path) { pdn->importFile(path.toStdString()); };
    imports.voltaris = [voltaris](const QString& path) { voltaris->importFile(path.toStdString()); };
    imports.text = [text](const QString& path) { text->importFile(path.toStdString()); };
    imports.library = [otherLibrary](const QString& path) { otherLibrary->importFrom(path); };
    // The set of imports is captured by value: the local one ends with this function, and the copy
    // keeps the shared commands alive.
    window.commands().importOfferedFile = [&context = window.context(), imports](const QString& path) {
        importOfferedFile(context, path, imports);
    };
}

} // namespace cb
