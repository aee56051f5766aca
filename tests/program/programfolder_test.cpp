/*
 * Checks that the program folder is taken from CROWNBOOK_HOME when that is set, and is otherwise
 * the folder that holds the test executable.
 */
#include "programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cb {
namespace {

TEST(ProgramFolder, EnvironmentNamesTheFolder)
{
    QTemporaryDir dir;
    // The detour through sub/.. must be gone from the result.
    qputenv("CROWNBOOK_HOME", QDir(dir.path()).filePath("sub/../home").toUtf8());
    EXPECT_EQ(programFolder(), QDir(dir.path()).filePath("home"));
    EXPECT_EQ(programFile("crownb2.ini"), QDir(dir.path()).filePath("home/crownb2.ini"));
    qunsetenv("CROWNBOOK_HOME");
}

TEST(ProgramFolder, WithoutEnvironmentItIsTheExecutablesFolder)
{
    qunsetenv("CROWNBOOK_HOME");
    EXPECT_TRUE(QFileInfo::exists(programFile("cb_program_tests")));
}

} // namespace
} // namespace cb
