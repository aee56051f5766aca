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
#include "pdnimportcommand.h"
#include "positionsearchcommand.h"
#include "prompter.h"
#include "publishgame.h"

#include <memory>

namespace cb {

namespace {

// The entry a stored game opens at: the entry mark a games list hands over is one character
// whose code is the entry number; empty or Null means the start.
int entryNumber(const QVariant& entryMark)
{
    if (entryMark.typeId() == QMetaType::QString) {
        const QString mark = entryMark.toString();
        return mark.isEmpty() ? 0 : mark.at(0).unicode();
    }
    return entryMark.isNull() ? 0 : entryMark.toInt();
}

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
        if (storage.save(window.document(), c.prompter, c.flags, openInformation)) return false;
        frmGamesList::refreshAll(c);
        return true;
    };
    hooks.informationDialog = [](frmGame& window) { showGameInformation(window.context(), &window); };
    hooks.exportGame = [](frmGame& window) { ExportGame(window.context(), window.document()); };
    hooks.exportWebPage = [](frmGame& window) { ExportGameWebPage(window.context(), window.document()); };
    hooks.print = [](frmGame& window, bool preview) {
        PrintGame(window.context(), window.document(), window.monochrome(), preview);
    };
    hooks.moveTextDoubleClick = [](frmGame& window) {
        SaveVoltarisGame(window.context(), window.document(), voltarisDoubleClickFile());
    };
    hooks.find = [](frmGame& window, int selection) {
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
    window.commands().importPdn = [command = std::make_shared<PdnImportCommand>(window.context())] {
        command->run();
    };
    window.commands().importVoltaris = [command = std::make_shared<GameFileImportCommand>(
                                            window.context(), GameFileImportCommand::Kind::Voltaris)] {
        command->run();
    };
    window.commands().importText = [command = std::make_shared<GameFileImportCommand>(
                                        window.context(), GameFileImportCommand::Kind::Text)] {
        command->run();
    };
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
    window.commands().importLibrary = [command = std::make_shared<LibraryImportCommand>(window.context())] {
        command->run();
    };
    window.commands().statistics = [&context = window.context()] { showStatistics(context); };
}

} // namespace cb
