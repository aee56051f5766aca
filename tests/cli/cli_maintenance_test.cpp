// crownbook-cli compact and import-library, run as programs over libraries of the test: the
// texts printed, the exit statuses, and what the libraries hold afterwards.
#include "gamestorage.h"
#include "libraryfile.h"
#include "librarytest.h"
#include "storagetestsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

class CliMaintenance : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_other = m_library.file("other.db");
        ASSERT_FALSE(createLibrary(m_library.templatePath(), m_other));
    }

    // Stores `games` random games in the library at path.
    void store(const QString& path, int games)
    {
        Database target;
        ASSERT_TRUE(target.open(path));
        GameStorage storage(target);
        for (int i = 0; i < games; ++i) {
            GameDocument& doc = docs.make();
            doc.setNotSpecifiedPlayer(*storage.notSpecifiedPlayer());
            addRandomGame(doc, static_cast<std::uint64_t>(i + 1), 40, 1);
            ASSERT_FALSE(storage.save(doc, docs.prompter, docs.flags));
        }
    }

    // Runs the tool on closed libraries; "LIB" stands for the test's library, "OTHER" for the
    // second one.
    CliRun run(const QStringList& arguments)
    {
        db().close();
        QStringList args;
        for (const QString& a : arguments) args << (a == "LIB" ? m_library.path() : a == "OTHER" ? m_other : a);
        QProcess p;
        p.start(QStringLiteral(CB_CLI), args);
        CliRun r;
        if (p.waitForFinished(60000)) {
            r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
            r.out = p.readAllStandardOutput().toStdString();
            r.err = p.readAllStandardError().toStdString();
        }
        EXPECT_TRUE(db().open(m_library.path()));
        return r;
    }

    Documents docs{false};
    QString m_other;
};

TEST_F(CliMaintenance, CompactReportsTheSizesAndWhatItDropped)
{
    CB_SQLITE_ONLY(m_library);
    store(m_library.path(), 30);
    GameStorage storage(db());
    for (int id = 1; id <= 30; id += 2) ASSERT_FALSE(storage.deleteGame(id));
    const std::vector<std::string> games = rows(db(), R"(SELECT * FROM "Games")");

    const CliRun r = run({"compact", "LIB"});

    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const QRegularExpression report(
        R"(^Checked and compacted: (\d+) bytes before, (\d+) bytes after\.\nDropped (\d+) index entries and (\d+) )"
        R"(comment and marker rows of games no longer stored, and (\d+) positions left with no game\.\n$)");
    const QRegularExpressionMatch m = report.match(QString::fromStdString(r.out));
    ASSERT_TRUE(m.hasMatch()) << r.out;
    EXPECT_GT(m.captured(1).toLongLong(), m.captured(2).toLongLong());
    EXPECT_EQ(m.captured(2).toLongLong(), QFileInfo(m_library.path()).size());
    EXPECT_GT(m.captured(3).toInt(), 0);
    EXPECT_EQ(rows(db(), R"(SELECT * FROM "Games")"), games);

    // Nothing left to drop the second time.
    const CliRun again = run({"compact", "LIB"});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_TRUE(QString::fromStdString(again.out).contains(QRegularExpression(R"(^Checked and compacted: \d+ bytes before, \d+ bytes after\.\n$)")))
        << again.out;
}

TEST_F(CliMaintenance, CompactRefusesWhatItCannotCheck)
{
    const struct {
        QStringList arguments;
        int code;
        const char* err;
    } cases[] = {
        {{"compact", "/nonexistent/library.db"}, 1, "crownbook-cli: The library /nonexistent/library.db does not exist."},
        {{"compact"}, 2, "usage: crownbook-cli compact LIBRARY"},
        {{"compact", "LIB", "OTHER"}, 2, "usage: crownbook-cli compact LIBRARY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun r = run(c.arguments);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err);
    }
}

TEST_F(CliMaintenance, ImportLibraryPrintsTheCountAndRefusesWhatItMustNotImport)
{
    store(m_other, 3);
    const CliRun r = run({"import-library", "LIB", "OTHER"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "3 games imported.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(count(db(), "Games"), 3);

    const struct {
        QStringList arguments;
        int code;
        const char* err;
    } refusals[] = {
        {{"import-library", "LIB", "LIB"}, 1, "cannot be imported into itself"},
        {{"import-library", "LIB", m_library.templatePath()}, 1, "'template' database"},
        {{"import-library", "LIB", m_library.file("missing.db")}, 1, "does not exist"},
        {{"import-library", "LIB"}, 2, "usage: crownbook-cli import-library LIBRARY OTHER"},
        {{"import-library", "LIB", "OTHER", "--fast"}, 2, "usage: crownbook-cli import-library LIBRARY OTHER"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun refused = run(c.arguments);
        EXPECT_EQ(refused.code, c.code);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find(c.err), std::string::npos) << refused.err;
        EXPECT_EQ(count(db(), "Games"), 3);
    }
}

} // namespace
} // namespace cb::test
