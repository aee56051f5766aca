#pragma once

#include "database.h"
#include "gamedocument.h"
#include "gamestorage.h"
#include "gametestsupport.h"
#include "scriptedprompter.h"
#include "sessionflags.h"

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtTest>

#include <cstdint>
#include <string>

namespace cb::test {

// Games stored straight into a library through the real storage, as a session before this
// one left them, with their players added by name.
class StoredGames {
public:
    explicit StoredGames(Database& db) : m_db(db) { m_flags.interactive = false; }

    int player(const QString& last, const QString& first)
    {
        return static_cast<int>(m_db.insert(QStringLiteral(R"sql(INSERT INTO "Players" ("Last Name", )sql"
                                                           R"sql("First Name(s)") VALUES (?, ?))sql"),
                                            {last, first})
                                    .value_or(0));
    }

    // The game of script (as play() reads it) between the two players; its number, 0 when a
    // move was refused or the save failed.
    std::int64_t save(const std::string& script, int black, int white)
    {
        GameStorage storage(m_db);
        GameDocument doc(m_prompter, m_flags);
        doc.setNotSpecifiedPlayer(storage.notSpecifiedPlayer().value_or(0));
        if (!play(doc, script)) return 0;
        GameInformation info = doc.information();
        info.black = black;
        info.white = white;
        doc.applyInformation(info);
        if (storage.save(doc, m_prompter, m_flags)) return 0;
        return doc.gameNumber();
    }

private:
    Database& m_db;
    ScriptedPrompter m_prompter;
    SessionFlags m_flags;
};

// The lines of a result window's list.
inline QStringList lines(const QListWidget& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}

// A double click on line `row`, after the click that selects it.
inline void doubleClickRow(QListWidget& list, int row)
{
    const QRect line = list.visualItemRect(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, line.center());
}

} // namespace cb::test
