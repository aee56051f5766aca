/*
 * Checks the list of recently opened libraries, which lives in the keys Recent1 to Recent4 of the
 * settings file, the newest in Recent1. The tests change the list through add and remove, then
 * look at it both through entries and through the keys themselves, so that the list and the file
 * are held to the same order.
 */
#include "recentlibraries.h"

#include "scriptedprompter.h"
#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cb {
namespace {

class RecentLibrariesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file has to exist before the first add, since SettingsFile refuses to write to a
        // missing one. It is made after m_settings is constructed, so the contents must be read
        // when a setting is used, not at construction.
        QFile ini(path());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\nLeft=0\n[CheckerFont]\nX=1\n");
    }
    QString path() const { return m_dir.filePath("crownb2.ini"); }
    QString file(const char* name) const { return QDir::cleanPath(m_dir.filePath(name)); }
    // The default tells a key that is not in the file from one with an empty value.
    QString key(int n) const
    {
        return m_settings.ReadSetting("Settings", QStringLiteral("Recent%1").arg(n), "<absent>");
    }

    // The order of these members matters: m_settings is initialised from the folder's path and the
    // prompter, and m_recent from m_settings.
    QTemporaryDir m_dir;
    test::ScriptedPrompter m_prompter;
    SettingsFile m_settings{path(), m_prompter};
    RecentLibraries m_recent{m_settings};
};

TEST_F(RecentLibrariesTest, NewestFirstEachOnceAtMostFour)
{
    EXPECT_TRUE(m_recent.entries().isEmpty());
    for (const char* name : {"a.db", "b.db", "c.db"}) ASSERT_TRUE(m_recent.add(file(name)));
    EXPECT_EQ(m_recent.entries(), (QStringList{file("c.db"), file("b.db"), file("a.db")}));

    // The same library written another way moves to the front instead of appearing twice.
    ASSERT_TRUE(m_recent.add(m_dir.path() + "/sub/../a.db"));
    EXPECT_EQ(m_recent.entries(), (QStringList{file("a.db"), file("c.db"), file("b.db")}));

    // A fifth library pushes the oldest off; a server address is kept as written.
    ASSERT_TRUE(m_recent.add(file("d.db")));
    // Before this call the list is d, a, c, b; the address goes to the front and b.db falls off.
    ASSERT_TRUE(m_recent.add("postgresql://club@db.example.org:5432/crownbook"));
    EXPECT_EQ(m_recent.entries(), (QStringList{"postgresql://club@db.example.org:5432/crownbook",
                                               file("d.db"), file("a.db"), file("c.db")}));
    EXPECT_EQ(key(1), "postgresql://club@db.example.org:5432/crownbook");
    EXPECT_EQ(key(4), file("c.db"));
    EXPECT_TRUE(m_prompter.shown.empty());
}

TEST_F(RecentLibrariesTest, RemovingClosesTheGapAndEmptiesTheLastKey)
{
    for (const char* name : {"a.db", "b.db", "c.db"}) ASSERT_TRUE(m_recent.add(file(name)));
    ASSERT_TRUE(m_recent.remove(file("b.db")));
    EXPECT_EQ(m_recent.entries(), (QStringList{file("c.db"), file("a.db")}));
    EXPECT_EQ(key(2), file("a.db"));
    // The last key stays in the file with an empty value instead of being taken out.
    EXPECT_EQ(key(3), "");
    // Removing a library that is not listed succeeds and changes nothing.
    ASSERT_TRUE(m_recent.remove(file("gone.db")));
    EXPECT_EQ(m_recent.entries().size(), 2);
}

TEST_F(RecentLibrariesTest, KeysOfTheirOwnInSettingsBeforeTheNextSection)
{
    ASSERT_TRUE(m_recent.add(file("a.db")));
    QFile ini(path());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Only Recent1 is written; the unused places get no empty keys.
    EXPECT_EQ(ini.readAll(),
              "[Settings]\nLeft=0\nRecent1=" + file("a.db").toUtf8() + "\n[CheckerFont]\nX=1\n");
}

TEST_F(RecentLibrariesTest, AHandEditedListIsReadWithoutGapsOrTwins)
{
    ASSERT_TRUE(m_settings.WriteSetting("Settings", "Recent1", file("a.db")));
    ASSERT_TRUE(m_settings.WriteSetting("Settings", "Recent2", "  "));
    ASSERT_TRUE(m_settings.WriteSetting("Settings", "Recent3", file("a.db")));
    ASSERT_TRUE(m_settings.WriteSetting("Settings", "Recent4", file("b.db")));
    // The blank second key does not end the list: reading goes on, drops the twin in the third and
    // still finds b.db in the fourth.
    EXPECT_EQ(m_recent.entries(), (QStringList{file("a.db"), file("b.db")}));
}

} // namespace
} // namespace cb
