#pragma once

#include "referencetestcontext.h"
#include "windowhost.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QVariant>

#include <vector>

namespace cb::test {

// A main window stand-in for games list tests: it records the status line and every child
// window asked for, with the record buffer slots 0 and 1 as they were at that moment, and
// opens nothing.
class RecordingHost : public WindowHost {
public:
    struct Opened {
        ChildKind kind;
        QVariant slot0;
        QVariant slot1;
    };

    explicit RecordingHost(RecordBuffer& buffer) : m_buffer(buffer) {}

    ChildWindow* openChild(ChildKind kind) override
    {
        opened.push_back({kind, m_buffer[0], m_buffer[1]});
        return nullptr;
    }
    void SetStatus(const QString& text) override
    {
        statuses << text;
        busyAtStatus << (QApplication::overrideCursor() &&
                         QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    }
    QWidget* mainWidget() override { return nullptr; }
    QList<ChildWindow*> childWindows() const override { return {}; }

    std::vector<Opened> opened;
    QStringList statuses;
    QList<bool> busyAtStatus; // whether the busy pointer was up as each status was set

private:
    RecordBuffer& m_buffer;
};

// The program's shared objects around a fresh library, with a settings file whose [Settings]
// section asks for the games as lines (the other view of a games list), the recording host as
// the main window, and helpers that store games.
struct GamesListTestContext : ReferenceTestContext {
    static constexpr qint64 NotSpecified = 1; // the not-specified player and event of a new library

    GamesListTestContext()
    {
        QFile ini(settings.path());
        if (ini.open(QIODevice::WriteOnly)) ini.write("[Settings]\nGamesListView=List\n");
        context.host = &host;
    }

    qint64 player(const QString& last, const QVariant& first = QVariant())
    {
        return insert(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES (?, ?))sql",
                      {last, first});
    }
    qint64 event(const QString& description)
    {
        return insert(R"sql(INSERT INTO "Events" ("Event Description") VALUES (?))sql", {description});
    }
    // A game with the players, result (a ResultID, 2 to 4 in a new library) and date number.
    qint64 game(qint64 black = NotSpecified, qint64 white = NotSpecified, qint64 result = 3, int date = 0,
                qint64 event = NotSpecified)
    {
        return insert(R"sql(INSERT INTO "Games" ("Player1", "Player2", "Result", "Date", "Event",
                                                 "Initial Position/Moves", "Source")
                            VALUES (?, ?, ?, ?, ?, ?, 0))sql",
                      {black, white, result, date, event, QByteArray(1, '\0')});
    }
    // What saving a game again does to the library: a new row with the same information, the
    // old row removed. Returns the new number.
    qint64 saveAgain(qint64 id)
    {
        const qint64 copy = insert(R"sql(INSERT INTO "Games" ("Player1", "Player2", "Result", "Date", "Event",
                                                             "Initial Position/Moves", "Source")
                                         SELECT "Player1", "Player2", "Result", "Date", "Event",
                                                "Initial Position/Moves", 0
                                         FROM "Games" WHERE "GameID" = ?)sql",
                                   {id});
        db().execute(R"sql(DELETE FROM "Games" WHERE "GameID" = ?)sql", {id});
        return copy;
    }
    bool exists(qint64 id)
    {
        return value(R"sql(SELECT COUNT(*) FROM "Games" WHERE "GameID" = ?)sql", {id}).toInt() == 1;
    }

    RecordingHost host{buffer};
};

} // namespace cb::test
