/*
 * Looks up the board's position in the database and, when stored games hold it, shows a result
 * dialog modally. Both commands share one routine and differ only in the dialog class it builds.
 * The record buffer carries data both ways: the games and the side to move go in, and the chosen
 * game is read back from slot 0.
 */
#include "fromtopositioncommand.h"

#include "appcontext.h"
#include "busycursor.h"
#include "database.h"
#include "frmfromthisposition.h"
#include "frmgame.h"
#include "frmtothisposition.h"
#include "modaldialog.h"
#include "movetextbox.h"
#include "prompter.h"
#include "recordbuffer.h"
#include "windowhost.h"

#include <memory>

namespace cb {
namespace {

void runFromTo(frmGame& window, FromToKind kind)
{
    AppContext& c = window.context();
    // An empty row means the lookup itself failed; a row with found false means it worked but no
    // game matched.
    std::optional<PositionRow> row;
    {
        BusyCursor busy;
        row = lookUpPosition(c.database, window.document().codes().position);
    }
    if (!row) {
        c.prompter.error(c.database.lastError().toStdString());
        return;
    }
    if (!row->found) {
        c.prompter.information("This position does not occur in any other games.");
        return;
    }

    c.buffer[0] = row->games;
    c.buffer[1] = window.document().sideToMove();
    QWidget* parent = c.host ? c.host->mainWidget() : &window;
    std::unique_ptr<frmFromToPosition> result;
    if (kind == FromToKind::From)
        result = std::make_unique<frmFromThisPosition>(c, &window.moveTextBox(), parent);
    else
        result = std::make_unique<frmToThisPosition>(c, &window.moveTextBox(), parent);
    if (result->loadError()) {
        c.prompter.error(result->loadError()->toStdString());
        return;
    }
    showModal(*result);
    // The dialog is destroyed before slot 0 is read and a new child window is opened.
    result.reset();

    // Slot 0 holds the game to open (-1 for none) and slot 1 its entry mark, as a new game
    // window reads them.
    if (c.buffer[0].toLongLong() != -1 && c.host) c.host->openChild(ChildKind::Game);
}

} // namespace

void FromThisPosition(frmGame& window)
{
    runFromTo(window, FromToKind::From);
}

void ToThisPosition(frmGame& window)
{
    runFromTo(window, FromToKind::To);
}

} // namespace cb
