#pragma once

#include "appcontext.h"
#include "boardpictures.h"
#include "database.h"
#include "recordbuffer.h"
#include "scriptedprompter.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "windowhost.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

namespace cb::test {

// A main window stand-in for the game window: no children of its own, a status line that
// records every text, the windows brought to the front, and a plain widget as the parent of
// dialogs.
class TestHost : public WindowHost {
public:
    ChildWindow* openChild(ChildKind) override { return nullptr; }
    void SetStatus(const QString& text) override { statuses << text; }
    QWidget* mainWidget() override { return &main; }
    QList<ChildWindow*> childWindows() const override { return {}; }
    void activateChild(ChildWindow& child) override { activated << &child; }

    QWidget main;
    QStringList statuses;
    QList<ChildWindow*> activated;
};

// Everything a game window shares with the program, for one test: a scripted prompter, a
// settings file in a temporary folder (with an empty [Settings] section, as the program folder
// always has one), no library open, freshly drawn board pictures, the record buffer with
// slot 0 = -1 (a new game) and the test host.
struct GameWindowSession {
    GameWindowSession()
    {
        QFile ini(folder.filePath(QStringLiteral("crownb2.ini")));
        if (ini.open(QIODevice::WriteOnly)) ini.write("[Settings]\r\n");
        pictures.useDrawn(BoardPictures::DrawnSize);
        context.host = &host;
        buffer[0] = -1;
    }

    QTemporaryDir folder;
    ScriptedPrompter prompter;
    ScriptedFilePicker filePicker;
    SettingsFile settings{folder.filePath(QStringLiteral("crownb2.ini")), prompter};
    Database database;
    RecordBuffer buffer;
    SessionFlags flags;
    BoardPictures pictures;
    TestHost host;
    AppContext context{prompter, filePicker, settings, database, buffer, flags, pictures};
};

} // namespace cb::test
