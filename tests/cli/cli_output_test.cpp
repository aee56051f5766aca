// crownbook-cli with a standard output that cannot be written (/dev/full stands for a full
// disk): every command that prints fails with status 1 and says so on standard error, instead
// of reporting success for output that went nowhere.
#include "clirun.h"
#include "librarytest.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

// "LIB" in the arguments is the test's library, "FILE" a PDN file of two games, "OUT" a file to write.
struct OutputCase {
    const char* name;
    QStringList arguments;
};

class CliOutputFull : public LibraryTest, public testing::WithParamInterface<OutputCase> {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped()) return;
        db().close();
        m_pdn = m_library.writeFile("two.pdn", "[Black \"Smith\"]\n[Result \"1-0\"]\n1. 11-15 23-19 1-0\n\n"
                                               "[Black \"Jones\"]\n[Result \"0-1\"]\n1. 11-15 22-18 0-1\n");
        ASSERT_EQ(runCli({"import-pdn", m_library.path(), m_pdn}).code, 0);
    }

    QString m_pdn;
};

TEST_P(CliOutputFull, FailsAndSaysSo)
{
    QStringList arguments;
    for (const QString& a : GetParam().arguments)
        arguments << (a == "LIB"    ? m_library.path()
                      : a == "FILE" ? m_pdn
                      : a == "OUT"  ? m_library.file("out")
                                    : a);
    // The same command with an output that takes what it is given succeeds.
    EXPECT_EQ(runCli(arguments).code, 0);

    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(CB_CLI), arguments);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(p.readAllStandardError().toStdString(),
              "crownbook-cli: the output cannot be written: No space left on device\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Commands, CliOutputFull,
    testing::Values(OutputCase{"show", {"show", "LIB", "1"}},
                    OutputCase{"stats", {"stats", "LIB"}},
                    OutputCase{"statsPlayers", {"stats", "LIB", "players"}},
                    OutputCase{"statsOpenings", {"stats", "LIB", "openings"}},
                    OutputCase{"find", {"find", "LIB", "--moves", "11-15"}},
                    OutputCase{"from", {"from", "LIB", "--moves", "11-15"}},
                    OutputCase{"to", {"to", "LIB", "--moves", "11-15 23-19"}},
                    OutputCase{"tree", {"tree", "LIB", "--moves", "11-15"}},
                    OutputCase{"info", {"info", "LIB"}},
                    OutputCase{"check", {"check", "LIB"}},
                    OutputCase{"export", {"export", "LIB", "1"}},
                    OutputCase{"exportPdn", {"export-pdn", "LIB"}},
                    OutputCase{"exportHtml", {"export-html", "LIB", "OUT"}},
                    OutputCase{"importPdn", {"import-pdn", "LIB", "FILE"}},
                    OutputCase{"checkPdn", {"check-pdn", "FILE"}},
                    OutputCase{"moves", {"moves", "B:W21-32:B1-12"}},
                    OutputCase{"perft", {"perft", "3"}},
                    OutputCase{"codes", {"codes", "B:W21-32:B1-12"}},
                    OutputCase{"help", {"--help"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
} // namespace cb::test
