/*
 * Checks which folders the program takes for its own files and how it fills them at a start. The
 * first two tests call the process-wide functions, whose answer depends on the environment and on
 * the running test executable. The others lay out folders below a temporary one, pass their paths
 * to programFoldersFor and hand the result to prepareProgramFolder. A given home goes first, then
 * a folder with the template, then the shared folder of an installation; the executable's own
 * folder is what remains.
 */
#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cb {
namespace {

TEST(ProgramFolder, EnvironmentNamesTheFolder)
{
    QTemporaryDir dir;
    // Neither "sub" nor "home" exists, so the expected paths can come only from cleaning the text:
    // "sub/../home" becomes "home".
    qputenv("CROWNBOOK_HOME", QDir(dir.path()).filePath("sub/../home").toUtf8());
    EXPECT_EQ(programFolder(), QDir(dir.path()).filePath("home"));
    EXPECT_EQ(programFile("crownb2.ini"), QDir(dir.path()).filePath("home/crownb2.ini"));
    EXPECT_EQ(installationFile("crownb2t.db"), QDir(dir.path()).filePath("home/crownb2t.db"));
    // The variable belongs to the whole process and would steer the tests run after this one. The
    // checks above are EXPECTs, which do not return, so this line is reached even when one of them
    // fails.
    qunsetenv("CROWNBOOK_HOME");
}

TEST(ProgramFolder, WithoutEnvironmentItIsTheExecutablesFolder)
{
    qunsetenv("CROWNBOOK_HOME");
    // Holds only while the test executable has exactly this file name; a renamed test target must
    // be renamed here too.
    EXPECT_TRUE(QFileInfo::exists(programFile("cb_program_tests")));
    EXPECT_EQ(installationFolder(), programFolder());
}

// Makes the parent folders as needed and replaces earlier contents. An ASSERT here leaves only
// this helper, not its caller, but counts as a fatal failure: raised from SetUp, it keeps the test
// body from running.
void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// A folder holding an installation (<prefix>/bin without the template, <prefix>/share/crownbook
// with it), a build's program folder and a user's data home.
class Layouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Left without a template: with one in it, this folder would pass for a build's program
        // folder.
        ASSERT_TRUE(QDir().mkpath(bin()));
        writeFile(shared() + "/crownb2t.db", "template");
        writeFile(shared() + "/crownb2.ini", "[Settings]\r\nDatabase=\r\n");
        writeFile(path("build/app/crownb2t.db"), "template");
    }

    QString path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }
    QString bin() const { return path("usr/bin"); }
    QString shared() const { return path("usr/share/crownbook"); }
    QString dataHome() const { return path("home/.local/share"); }
    QString user() const { return dataHome() + "/Crownbook"; }

    QTemporaryDir m_dir;
};

TEST_F(Layouts, EachLayoutFindsItsFolders)
{
    struct Case {
        const char* what;
        QString home, executable, program, installation;
        bool installed;
    };
    // In the first row the executable lies in the installation's bin, so the row also shows that
    // the environment wins over an installed layout. The trailing slash in the third row must not
    // disturb the way from usr/bin to usr/share/crownbook.
    const Case cases[] = {
        {"the environment names one folder for both", path("tests/x/.."), bin(), path("tests"), path("tests"), false},
        {"a build's program folder holds the template", "", path("build/app"), path("build/app"), path("build/app"),
         false},
        {"an installed executable: the user's folder and the installation", "", bin() + "/", user(), shared(), true},
        {"neither: the executable's folder", "", path("elsewhere"), path("elsewhere"), path("elsewhere"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramFolders folders = programFoldersFor(c.home, c.executable, dataHome());
        EXPECT_EQ(folders.program, c.program);
        EXPECT_EQ(folders.installation, c.installation);
        EXPECT_EQ(folders.installed, c.installed);
    }
}

TEST_F(Layouts, FirstStartMakesTheUsersFolderFromTheInstallation)
{
    const ProgramFolders folders = programFoldersFor("", bin(), dataHome());
    ASSERT_TRUE(folders.installed);
    // The installation is read-only; the user's copies are the user's to write.
    QFile::setPermissions(shared() + "/crownb2t.db", QFileDevice::ReadOwner | QFileDevice::ReadOther);

    EXPECT_EQ(prepareProgramFolder(folders), std::nullopt);
    EXPECT_TRUE(QFileInfo(user() + "/export").isDir());
    EXPECT_EQ(readFile(user() + "/crownb2.ini"), "[Settings]\r\nDatabase=\r\n");
    EXPECT_EQ(readFile(user() + "/crownb2.db"), "template");
    // A plain QFile copy takes the permissions of its source along, so the copy of a read-only
    // template needs the owner's write permission added.
    EXPECT_TRUE(QFile::permissions(user() + "/crownb2.db") & QFileDevice::WriteOwner);

    // Later starts keep what the user has.
    writeFile(user() + "/crownb2.ini", "[Settings]\r\nLeft=100\r\n");
    writeFile(user() + "/crownb2.db", "games");
    // The same folders are prepared a second time; replacing either file would bring back
    // "template" or the empty Database entry.
    EXPECT_EQ(prepareProgramFolder(folders), std::nullopt);
    EXPECT_EQ(readFile(user() + "/crownb2.ini"), "[Settings]\r\nLeft=100\r\n");
    EXPECT_EQ(readFile(user() + "/crownb2.db"), "games");
    EXPECT_EQ(readFile(shared() + "/crownb2t.db"), "template");
}

TEST_F(Layouts, WhatCannotBeCopiedIsToldAndTheRestIsMade)
{
    ASSERT_TRUE(QFile::remove(shared() + "/crownb2.ini"));
    const std::optional<QString> problem = prepareProgramFolder(programFoldersFor("", bin(), dataHome()));
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->contains("crownb2.ini")) << problem->toStdString();
    EXPECT_EQ(readFile(user() + "/crownb2.db"), "template");
    EXPECT_FALSE(QFileInfo::exists(user() + "/crownb2.ini"));
}

TEST_F(Layouts, AFolderOfItsOwnGetsOnlyItsExportFolder)
{
    // This folder has no crownb2.ini, yet that is no problem to report: settings and library are
    // copied only for an installed program.
    const ProgramFolders folders = programFoldersFor("", path("build/app"), dataHome());
    EXPECT_EQ(prepareProgramFolder(folders), std::nullopt);
    EXPECT_TRUE(QFileInfo(path("build/app/export")).isDir());
    EXPECT_FALSE(QFileInfo::exists(path("build/app/crownb2.db")));
    EXPECT_FALSE(QFileInfo::exists(path("build/app/crownb2.ini")));
    EXPECT_FALSE(QFileInfo::exists(user()));
}

} // namespace
} // namespace cb
