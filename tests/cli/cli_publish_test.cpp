// crownbook-cli export-pdf and export-html, run as programs over a library of the test: the
// status, the line printed, the file written (every game when none is named, the games named in
// their order), and the failures with status 1 that write nothing.
#include "clirun.h"
#include "librarytest.h"
#include "pagecheck.h"
#include "rowname.h"
#include "tinydisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cb::test {
namespace {

const QByteArray ThreeGames = "[Event \"Open\"]\n[Result \"1-0\"]\n1. 11-15 23-19 {a comment} 1-0\n\n"
                              "[Event \"Club\"]\n1. 9-14 22-17 *\n\n"
                              "[SetUp \"1\"]\n[FEN \"W:WK30,22:BK1,12\"]\n1... 22-18 *\n";

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

class CliPublish : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().close();
        const QString pdn = m_library.writeFile(QStringLiteral("games.pdn"), ThreeGames);
        const Outcome imported = run({"import-pdn", "LIB", pdn});
        ASSERT_EQ(imported.code, 0) << imported.err;
    }

    // Runs the tool; "LIB" stands for the test's library and "OUT" for the output file.
    Outcome run(const QStringList& arguments)
    {
        QStringList args;
        for (const QString& a : arguments) args << (a == "LIB" ? m_library.path() : a == "OUT" ? out() : a);
        const test::CliRun r = runCli(args);
        return {r.code, r.out.toStdString(), r.err.toStdString()};
    }
    QString out() const { return m_library.file(QStringLiteral("out.file")); }
    QByteArray written() const
    {
        QFile file(out());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(CliPublish, WebPageOfEveryGameOrOfTheGamesNamed)
{
    Outcome r = run({"export-html", "LIB", "OUT"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "3 games written to " + out().toStdString() + ".\n");
    QString page = QString::fromUtf8(written());
    EXPECT_EQ(page.count(QStringLiteral("<section class=\"game\"")), 3);
    EXPECT_TRUE(page.contains(QStringLiteral("<span class=\"comment\" dir=\"auto\">a comment</span>")));

    r = run({"export-html", "LIB", "OUT", "3", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "2 games written to " + out().toStdString() + ".\n");
    page = QString::fromUtf8(written());
    EXPECT_EQ(page.count(QStringLiteral("<section class=\"game\"")), 2);
    EXPECT_LT(page.indexOf(QStringLiteral("<h2>Game #3")), page.indexOf(QStringLiteral("<h2>Game #1")));
    EXPECT_TRUE(page.contains(QStringLiteral("The game starts from a set-up position.")));

    r = run({"export-html", "LIB", "OUT", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1 game written to " + out().toStdString() + ".\n");
}

TEST_F(CliPublish, PdfOfEveryGame)
{
    const Outcome r = run({"export-pdf", "LIB", "OUT"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "3 games written to " + out().toStdString() + ".\n");
    // Nothing of the platform's own notes, whatever the session the tool runs in.
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(written().startsWith("%PDF-"));
    CB_GTEST_NEEDS_TOOL("pdftotext", "poppler-utils");
    QString why;
    const std::optional<QString> text = pdfText(out(), why);
    ASSERT_TRUE(text) << why.toStdString();
    const QString words = text->simplified();
    EXPECT_TRUE(words.contains(QStringLiteral("Event: Open"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("1. 11-15 23-19 a comment 1-0")));
    EXPECT_TRUE(words.contains(QStringLiteral("1. 9-14 22-17")));
    EXPECT_TRUE(words.contains(QStringLiteral("1... 22-18")));
    EXPECT_EQ(text->count(QLatin1Char('\f')), 3);
}

// A web page or PDF file that does not fit on the disk leaves the old file as it was, or none.
TEST_F(CliPublish, AFullDiskLeavesTheOldFileOrNone)
{
    TinyDisk disk(m_library.file(QStringLiteral("disk")), 16);
    if (!disk.skipped().empty()) GTEST_SKIP() << disk.skipped();
    QFile old(disk.file(QStringLiteral("old.html")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old page");
    old.close();
    ASSERT_TRUE(disk.fill());
    for (const char* command : {"export-html", "export-pdf"}) {
        for (const char* name : {"old.html", "new.file"}) {
            SCOPED_TRACE(std::string(command) + " " + name);
            const Outcome r = run({command, "LIB", disk.file(QString::fromLatin1(name))});
            EXPECT_EQ(r.code, 1);
            EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
        }
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the old page");
    EXPECT_EQ(QDir(disk.file(QStringLiteral("."))).entryList(QDir::Files),
              (QStringList{"filler", "old.html"}));
}

// A FIFO (a device such as /dev/stdout alike) is written through, not replaced by a regular
// file that no reader ever sees.
TEST_F(CliPublish, AFifoIsWrittenThrough)
{
    const QString fifo = m_library.file(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opened before the tool runs and not blocking, so that a tool that never opens the FIFO
    // leaves the test with nothing read instead of waiting.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const auto& [command, start] :
         {std::pair{"export-html", "<!DOCTYPE html>"}, std::pair{"export-pdf", "%PDF-"}}) {
        SCOPED_TRACE(command);
        QProcess p;
        QStringList arguments{command, m_library.path(), fifo, "1"};
        p.start(QStringLiteral(CB_CLI), arguments);
        QByteArray read;
        const auto drain = [&] {
            char buffer[65536];
            for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) read.append(buffer, n);
        };
        while (!p.waitForFinished(20)) {
            drain();
            ASSERT_EQ(p.state(), QProcess::Running);
        }
        drain();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(p.readAllStandardOutput().toStdString(), "1 game written to " + fifo.toStdString() + ".\n");
        EXPECT_TRUE(read.startsWith(start)) << read.left(40).toStdString();
        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode));
    }
    ::close(reader);
}

struct FailureCase {
    const char* name;
    QStringList arguments;
    int code;
    const char* message; // the start of standard error's last line
    bool fileWritten;
};

void PrintTo(const FailureCase& row, std::ostream* out)
{
    *out << row.name;
}

class CliPublishFailure : public CliPublish, public testing::WithParamInterface<FailureCase> {};

TEST_P(CliPublishFailure, StatusAndMessage)
{
    const FailureCase& c = GetParam();
    // On a server the library's address names no file, and the output cannot be written there.
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.code, c.code) << r.err;
    std::string last = r.err;
    while (!last.empty() && last.back() == '\n') last.pop_back();
    last = last.substr(last.rfind('\n') == std::string::npos ? 0 : last.rfind('\n') + 1);
    EXPECT_EQ(last.substr(0, std::strlen(c.message)), c.message) << r.err;
    EXPECT_EQ(QFileInfo::exists(out()), c.fileWritten);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, CliPublishFailure, testing::Values(
    FailureCase{"gameNotInTheLibrary", {"export-html", "LIB", "OUT", "2", "7"}, 1,
                "crownbook-cli: Game #7 is not in this library.", true},
    FailureCase{"noGameCanBeRead", {"export-pdf", "LIB", "OUT", "7"}, 1, "crownbook-cli: No game could be exported.", false},
    FailureCase{"theLibraryItself", {"export-pdf", "LIB", "LIB"}, 1, "crownbook-cli: ", false},
    FailureCase{"aFolderThatDoesNotExist", {"export-html", "LIB", "/no/such/folder/page.html"}, 1,
                "crownbook-cli: /no/such/folder/page.html cannot be written", false},
    FailureCase{"notALibrary", {"export-pdf", "/no/such/library.db", "OUT"}, 1, "crownbook-cli: ", false},
    FailureCase{"badGameNumber", {"export-pdf", "LIB", "OUT", "x"}, 2, "usage: crownbook-cli export-pdf LIBRARY FILE", false},
    FailureCase{"noFile", {"export-html", "LIB"}, 2, "usage: crownbook-cli export-html LIBRARY FILE [GAME...]", false}
), RowName{});
// clang-format on

TEST_F(CliPublish, TheLibraryIsNeverWrittenOver)
{
    CB_SQLITE_ONLY(m_library);
    const qint64 size = QFileInfo(m_library.path()).size();
    const Outcome r = run({"export-html", "LIB", "LIB"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("is the library being read"), std::string::npos) << r.err;
    EXPECT_EQ(QFileInfo(m_library.path()).size(), size);
    EXPECT_EQ(run({"info", "LIB"}).code, 0);
}

} // namespace
} // namespace cb::test
