#pragma once

#include "appcontext.h"
#include "boardpictures.h"
#include "boardview.h"
#include "database.h"
#include "frmcrownbook.h"
#include "frmgame.h"
#include "frmgameslist.h"
#include "gameslistmodel.h"
#include "mainmenus.h"
#include "recordbuffer.h"
#include "scriptedprompter.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "squares.h"
#include "templibrary.h"
#include "windowkinds.h"

#include <QAction>
#include <QByteArray>
#include <QFile>
#include <QLabel>
#include <QAbstractItemView>
#include <QSize>
#include <QtTest>

#include <memory>

namespace cb::test {

// The whole program over a fresh library in a temporary program folder: the real main window
// with the real window kinds, drawn board pictures, scripted answers and file choices, and a
// settings file holding settingsText. The window is shown at the given size.
struct TestProgram {
    TempLibrary library;
    ScriptedPrompter prompter;
    ScriptedFilePicker filePicker;
    SettingsFile settings{library.file("crownb2.ini"), prompter};
    RecordBuffer buffer;
    SessionFlags flags;
    BoardPictures pictures;
    AppContext context{prompter, filePicker, settings, library.db(), buffer, flags, pictures};
    std::unique_ptr<frmCrownbook> window;

    explicit TestProgram(const QByteArray& settingsText = "[Settings]\n", QSize size = {900, 700})
    {
        QFile ini(library.file("crownb2.ini"));
        if (ini.open(QIODevice::WriteOnly)) ini.write(settingsText);
        ini.close();
        pictures.useDrawn();
        window = std::make_unique<frmCrownbook>(context, StartUpHooks{});
        registerWindowKinds(*window);
        window->resize(size);
        window->show();
    }

    // Chooses a menu item through its own action, as a click on it would; false when it is
    // missing or disabled.
    bool choose(MenuKind kind, int code)
    {
        QAction* action = window->menus().action({kind, code});
        if (!action || !action->isEnabled()) return false;
        action->trigger();
        return true;
    }

    template <class W> W* active() const { return qobject_cast<W*>(window->activeChild()); }
    qint64 count(const QString& sql) { return library.db().scalar(sql).value_or(-1).toLongLong(); }
};

// The game on line `row` of a games list (as a table or as lines), opened by a double click as
// the user does: the game window it opens (the active child), or nullptr.
inline frmGame* openListedGame(TestProgram& p, frmGamesList& list, int row)
{
    QAbstractItemView* view = list.shownView();
    const QRect line = view->visualRect(list.model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, line.center());
    return p.active<frmGame>();
}

// Clicks the square with that standard number on the window's board with the left button.
inline void clickSquare(frmGame& game, int standard)
{
    const int board = indexFromStandard(standard);
    for (int v = 0; v < 64; ++v) {
        if (viewToBoard(v, game.document().rotated()) != board) continue;
        QLabel* square = game.boardView().picture(v);
        QTest::mouseClick(square, Qt::LeftButton, {}, square->rect().center());
        return;
    }
}

} // namespace cb::test
