// crownbook-cli compact and import-library, run as programs over libraries of the test: the
// texts printed, the exit statuses, and what the libraries hold afterwards.
#include "gamestorage.h"
#include "libraryfile.h"
#include "librarymaintenance.h"
#include "librarytest.h"
#include "storagetestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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
    // A hard link is the library itself, found by its inode (a server library has none).
    const QString hardLink = m_library.file("hard.db");
    if (!onServer()) {
        ASSERT_EQ(::link(QFile::encodeName(m_library.path()).constData(), QFile::encodeName(hardLink).constData()), 0);
    }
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
        {{"import-library", "LIB", "HARDLINK"}, 1, "cannot be imported into itself"},
        {{"import-library", "LIB", m_library.templatePath()}, 1, "'template' database"},
        {{"import-library", "LIB", m_library.file("missing.db")}, 1, "does not exist"},
        {{"import-library", "LIB"}, 2, "usage: crownbook-cli import-library LIBRARY OTHER"},
        {{"import-library", "LIB", "OTHER", "--fast"}, 2, "usage: crownbook-cli import-library LIBRARY OTHER"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        if (onServer() && c.arguments.contains("HARDLINK")) continue;
        QStringList arguments = c.arguments;
        arguments.replaceInStrings(QRegularExpression("^HARDLINK$"), hardLink);
        const CliRun refused = run(arguments);
        EXPECT_EQ(refused.code, c.code);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find(c.err), std::string::npos) << refused.err;
        EXPECT_EQ(count(db(), "Games"), 3);
    }
}

// Every command that writes a library refuses the template, the file new libraries are copied
// from, found by its inode: under its own name, in capitals, and through a hard link under
// another name. It is left as it was; a copy of it is a library like any other.
TEST_F(CliMaintenance, EveryCommandThatWritesRefusesTheTemplate)
{
    CB_SQLITE_ONLY(m_library);
    store(m_other, 2);
    const QString text = m_library.writeFile("game.txt", "11-15 23-19 8-11\n");
    const QString pdn = m_library.writeFile("game.pdn", "[Event \"E\"]\n\n1. 11-15 23-19 1-0\n");
    const QString voltaris = m_library.writeFile("game.gam", QByteArray(300, '\0'));
    const QString link = m_library.file("fresh.db");
    ASSERT_EQ(::link(QFile::encodeName(m_library.templatePath()).constData(), QFile::encodeName(link).constData()), 0);
    const QByteArray before = [&] {
        QFile f(m_library.templatePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const std::string refusal = "crownbook-cli: " + templateRefusal().toStdString() + "\n";
    for (const QString& target : {m_library.templatePath(), m_library.home() + "/CROWNB2T.DB", link}) {
        for (const QStringList& command : {QStringList{"import-text", target, text}, QStringList{"import-pdn", target, pdn},
                                           QStringList{"import-voltaris", target, voltaris},
                                           QStringList{"import-library", target, m_other}, QStringList{"compact", target}}) {
            SCOPED_TRACE(command.join(' ').toStdString());
            const CliRun r = run(command);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, refusal);
        }
    }
    QFile after(m_library.templatePath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);

    // Read, the template is refused by nothing: new-library copies it, and a copy takes games.
    const QString copy = m_library.file("copy.db");
    ASSERT_TRUE(QFile::copy(m_library.templatePath(), copy));
    EXPECT_EQ(run({"import-text", copy, text}).out, "Game #1 saved.\n");
    EXPECT_EQ(run({"info", link}).code, 0);
}

// crownbook-cli import-text, run by a second program at each point of a compaction (from the
// integrity check to just after the rename, the compaction paused there for a moment so that
// the writer meets it): every game it reports saved is in the library afterwards, and one it
// could not save is reported as not saved.
class CliBesideACompaction : public CliMaintenance, public testing::WithParamInterface<CompactionStage> {};

TEST_P(CliBesideACompaction, EveryGameTheWriterReportsSavedIsInTheLibrary)
{
    CB_SQLITE_ONLY(m_library);
    store(m_library.path(), 40);
    GameStorage storage(db());
    for (int id = 1; id <= 40; id += 2) ASSERT_FALSE(storage.deleteGame(id));
    const QString text = m_library.writeFile("game.txt", "11-15 23-19 8-11\n");
    const int before = count(db(), "Games");

    QProcess writer;
    const CompactionReport report = compactLibrary(db(), [&](CompactionStage s) {
        if (s != GetParam()) return;
        writer.start(QStringLiteral(CB_CLI), {"import-text", m_library.path(), text});
        ASSERT_TRUE(writer.waitForStarted());
        // Long enough for the writer to open the library and wait for its lock, well inside its
        // busy timeout.
        QThread::msleep(400);
    });
    ASSERT_TRUE(report.ok()) << report.error.value_or("").toStdString();
    ASSERT_TRUE(writer.waitForFinished(30000));
    const QString out = QString::fromUtf8(writer.readAllStandardOutput());
    const QString err = QString::fromUtf8(writer.readAllStandardError());

    ASSERT_TRUE(db().isOpen());
    const QRegularExpressionMatch saved = QRegularExpression(R"(^Game #(\d+) saved\.\n$)").match(out);
    if (writer.exitCode() == 0) {
        ASSERT_TRUE(saved.hasMatch()) << out.toStdString();
        EXPECT_EQ(count(db(), "Games", QStringLiteral(R"("GameID" = %1)").arg(saved.captured(1))), 1);
        EXPECT_EQ(count(db(), "Games"), before + 1);
    } else {
        EXPECT_FALSE(saved.hasMatch()) << out.toStdString();
        EXPECT_TRUE(err.contains("The library was replaced by another program") || err.contains("The library is busy"))
            << err.toStdString();
        EXPECT_EQ(count(db(), "Games"), before);
    }
    // A writer that opened the library once it was replaced stores its game in the new file.
    if (GetParam() == CompactionStage::Renamed) {
        EXPECT_EQ(writer.exitCode(), 0) << err.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, CliBesideACompaction,
                         testing::Values(CompactionStage::Checking, CompactionStage::Compacting,
                                         CompactionStage::Copied, CompactionStage::Synced,
                                         CompactionStage::Renamed),
                         [](const testing::TestParamInfo<CompactionStage>& info) {
                             return std::to_string(static_cast<int>(info.param));
                         });

// As another user (the unprivileged account, when the test runs as the administrator), a
// library that user may not write is refused as an import refuses it, one that user may write
// but does not own is refused too (the compacted file would change hands); either stays as it
// was, with its owner and access rights.
TEST_F(CliMaintenance, CompactAsAnotherUserNeverChangesWhoMayWriteTheLibrary)
{
    CB_SQLITE_ONLY(m_library);
    if (::geteuid() != 0) GTEST_SKIP() << "needs the administrator's rights to run the tool as another user";
    store(m_library.path(), 10);
    GameStorage storage(db());
    for (int id = 1; id <= 10; id += 2) ASSERT_FALSE(storage.deleteGame(id));
    const QString folder = m_library.home();
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    for (const QString& reached : {QStringLiteral(CB_CLI), folder}) {
        QProcess probe;
        probe.start(QStringLiteral("setpriv"),
                    {"--reuid=65534", "--regid=65534", "--clear-groups", "test", "-x", reached});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            GTEST_SKIP() << "the unprivileged account cannot reach " << reached.toStdString();
    }
    const struct {
        mode_t mode;
        std::string said;
    } cases[] = {
        {0644, "crownbook-cli: The library " + m_library.path().toStdString() +
                   " cannot be written: the file is read-only.\n"},
        {0666, "crownbook-cli: The library " + m_library.path().toStdString() +
                   " belongs to another user: only its owner can compact it, since the compacted library would "
                   "belong to whoever made it.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        db().close();
        ASSERT_EQ(::chmod(QFile::encodeName(m_library.path()).constData(), c.mode), 0);
        QFile file(m_library.path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QProcess p;
        p.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups", QStringLiteral(CB_CLI),
                                            "compact", m_library.path()});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(p.readAllStandardOutput().toStdString(), "");
        EXPECT_EQ(p.readAllStandardError().toStdString(), c.said);
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(m_library.path()).constData(), &after), 0);
        EXPECT_EQ(after.st_uid, 0u);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
        ASSERT_TRUE(db().open(m_library.path()));
    }
    db().close();
    ASSERT_EQ(::chmod(QFile::encodeName(m_library.path()).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);

    // As the administrator, a read-only library stays read-only.
    ASSERT_EQ(::chmod(QFile::encodeName(m_library.path()).constData(), 0440), 0);
    const CliRun r = run({"compact", "LIB"});
    EXPECT_EQ(r.code, 0) << r.err;
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(m_library.path()).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0440u);
    db().close();
    ASSERT_EQ(::chmod(QFile::encodeName(m_library.path()).constData(), 0644), 0);
    ASSERT_TRUE(db().open(m_library.path()));
}

// A library left in the write-ahead log's mode (its header says so, and no log is beside it) in
// a folder the user may not write in: the engine cannot make the log's index there, so the
// library is read as a file that does not change. It reads as any library; a write is refused
// before anything is written.
TEST_F(CliMaintenance, ALibraryLeftInTheLogsModeInAReadOnlyFolderIsRead)
{
    CB_SQLITE_ONLY(m_library);
    store(m_library.path(), 4);
    db().close();
    const QString folder = m_library.file("shelf");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString library = folder + "/logged.db";
    ASSERT_TRUE(QFile::copy(m_library.path(), library));
    {
        QFile file(library);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(18));
        ASSERT_EQ(file.write("\x02\x02", 2), 2);
    }
    const QString text = m_library.writeFile("game.txt", "11-15 23-19 8-11\n");
    ASSERT_EQ(::chmod(QFile::encodeName(text).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const bool administrator = ::geteuid() == 0;
    if (administrator) {
        // The administrator may write in any folder: the tool runs as the unprivileged account.
        ASSERT_EQ(::chmod(QFile::encodeName(m_library.home()).constData(), 0755), 0);
        QProcess probe;
        probe.start(QStringLiteral("setpriv"),
                    {"--reuid=65534", "--regid=65534", "--clear-groups", "test", "-r", library});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            GTEST_SKIP() << "the unprivileged account cannot reach " << library.toStdString();
    }
    auto tool = [&](const QStringList& arguments) {
        QProcess p;
        if (administrator)
            p.start(QStringLiteral("setpriv"),
                    QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", QStringLiteral(CB_CLI)} + arguments);
        else
            p.start(QStringLiteral(CB_CLI), arguments);
        CliRun r;
        if (p.waitForFinished(30000)) {
            r.code = p.exitCode();
            r.out = p.readAllStandardOutput().toStdString();
            r.err = p.readAllStandardError().toStdString();
        }
        return r;
    };
    const CliRun info = tool({"info", library});
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("Database contains 4 games"), std::string::npos) << info.out;
    const CliRun check = tool({"check", library});
    EXPECT_EQ(check.code, 0) << check.err;
    EXPECT_EQ(check.out, "Library is sound.\n");
    const CliRun show = tool({"show", library, "1"});
    EXPECT_EQ(show.code, 0) << show.err;
    const CliRun write = tool({"import-text", library, text});
    EXPECT_EQ(write.code, 1);
    EXPECT_EQ(write.out, "");
    EXPECT_NE(write.err.find("cannot be written"), std::string::npos) << write.err;
    EXPECT_FALSE(QFileInfo::exists(library + "-wal"));

    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(m_library.home()).constData(), 0700), 0);
    ASSERT_TRUE(db().open(m_library.path()));
}

} // namespace
} // namespace cb::test
