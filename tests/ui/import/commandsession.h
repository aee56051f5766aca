#pragma once

#include "appcontext.h"
#include "boardpictures.h"
#include "frmcrownbook.h"
#include "recordbuffer.h"
#include "scriptedprompter.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "templibrary.h"
#include "windowhost.h"
#include "windowkinds.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace cb::test {

// A main window stand-in: a status line that records every text and a plain widget as the
// parent of dialogs.
class RecordingHost : public WindowHost {
public:
    ChildWindow* openChild(ChildKind) override { return nullptr; }
    void SetStatus(const QString& text) override { statuses << text; }
    QWidget* mainWidget() override { return &main; }
    QList<ChildWindow*> childWindows() const override { return {}; }

    QWidget main;
    QStringList statuses;
};

// Everything a command shares with the program, for one test: a fresh library in a temporary
// program folder (with its export/ folder and a settings file), a scripted prompter and file
// picker, and the recording host.
struct CommandSession {
    CommandSession()
    {
        pictures.useDrawn(BoardPictures::DrawnSize);
        context.host = &host;
        QDir(library.home()).mkdir(QStringLiteral("export"));
        writeSettings("[Settings]\r\n");
    }

    void writeSettings(const QByteArray& text)
    {
        QFile ini(library.file(QStringLiteral("crownb2.ini")));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) ini.write(text);
    }

    // A file in the program folder holding text.
    QString writeFile(const QString& name, const QByteArray& text)
    {
        QFile file(library.file(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text);
        return file.fileName();
    }

    qint64 count(const QString& sql) { return library.db().scalar(sql).value_or(-1).toLongLong(); }

    // The real main window with every window kind and feature command registered; the context
    // is then the window's.
    frmCrownbook& mainWindow()
    {
        if (!window) {
            window = std::make_unique<frmCrownbook>(context, StartUpHooks{});
            registerWindowKinds(*window);
            window->resize(800, 600);
            window->show();
        }
        return *window;
    }

    TempLibrary library;
    ScriptedPrompter prompter;
    ScriptedFilePicker filePicker;
    SettingsFile settings{library.file(QStringLiteral("crownb2.ini")), prompter};
    RecordBuffer buffer;
    SessionFlags flags;
    BoardPictures pictures;
    RecordingHost host;
    AppContext context{prompter, filePicker, settings, library.db(), buffer, flags, pictures};
    std::unique_ptr<frmCrownbook> window;
};

} // namespace cb::test
