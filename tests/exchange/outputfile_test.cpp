// The files written out of a library: whole or not at all (a write that fails leaves the old
// file as it was, or none), and never over the library being read, whatever the name, link or
// engine file beside it that leads there (libraryOverwriteProblem).
#include "outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cb {
namespace {

// Gives each test a temporary folder of its own, with helpers that use plain QFile calls, so that
// what the tests set up and check does not pass through the functions under test.
class OutputFiles : public testing::Test {
protected:
    QString at(const QString& name) const { return m_folder.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(at(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return file.fileName();
    }
    QByteArray read(const QString& name) const
    {
        QFile file(at(name));
        // The marker keeps a file that cannot be opened apart from one that is there but empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    QStringList files() const
    {
        // Subfolders are left out, so comparing two lists shows stray or vanished files only.
        return QDir(m_folder.path()).entryList(QDir::Files | QDir::System, QDir::Name);
    }

    QTemporaryDir m_folder;
};

// The name becomes the suffix of the generated test's name, so it may hold only letters, digits
// and underscores.
struct LibraryCase {
    const char* name;
    const char* target; // as written; "library.db" is the library
    const char* reason;
};

class OutputOverTheLibrary : public OutputFiles, public testing::WithParamInterface<LibraryCase> {};

const char* const TheLibrary = "%1 is the library being read: choose another file.";
const char* const ItsEngineFile =
    "%1 is a file that the engine of the library being read keeps beside it: choose another file.";

TEST_P(OutputOverTheLibrary, IsRefusedAndTheLibraryStaysAsItWas)
{
    // The length is given because the text holds a zero byte: without it the array would stop
    // after the first 15 characters. The 43 counts 15 + 1 + 26 and the literal's closing zero.
    const QByteArray library("SQLite format 3\0 and the rest of a library", 43);
    write("library.db", library);
    // The folder has to exist for the system to resolve "sub/../library.db".
    ASSERT_TRUE(QDir().mkpath(at("sub")));
    ASSERT_TRUE(QFile::link(at("library.db"), at("symbolic.db")));
    // A hard link is a second name for the same file, with no target path to follow as a symbolic
    // link has.
    ASSERT_EQ(
        ::link(QFile::encodeName(at("library.db")).constData(), QFile::encodeName(at("hard.db")).constData()),
        0);
    // Only the log is created. The journal case names a file that is absent, so it must be refused
    // as well.
    write("library.db-wal", "the log");
    // Taken after the setup, so that a file made or removed by the check itself shows up below.
    const QStringList before = files();

    const LibraryCase& c = GetParam();
    const QString target = at(QString::fromLatin1(c.target));
    const std::optional<QString> why = libraryOverwriteProblem(target, at("library.db"));
    ASSERT_TRUE(why);
    // The message quotes the target as it was asked for: "sub/../library.db" is not shortened to
    // "library.db".
    EXPECT_EQ(why->toStdString(),
              QString::fromLatin1(c.reason).arg(QDir::toNativeSeparators(target)).toStdString());
    // What is no file of the library is none.
    EXPECT_EQ(libraryOverwriteProblem(at("library.pdn"), at("library.db")), std::nullopt);
    // With an empty library path nothing is refused, not even the target refused above.
    EXPECT_EQ(libraryOverwriteProblem(target, QString()), std::nullopt);
    EXPECT_EQ(read("library.db"), library);
    EXPECT_EQ(read("library.db-wal"), "the log");
    EXPECT_EQ(files(), before);
}

INSTANTIATE_TEST_SUITE_P(Paths, OutputOverTheLibrary,
                         testing::Values(LibraryCase{"itsName", "library.db", TheLibrary},
                                         LibraryCase{"anotherPathToIt", "sub/../library.db", TheLibrary},
                                         LibraryCase{"aHardLink", "hard.db", TheLibrary},
                                         LibraryCase{"aSymbolicLink", "symbolic.db", TheLibrary},
                                         LibraryCase{"itsLog", "library.db-wal", ItsEngineFile},
                                         LibraryCase{"itsJournalNotThereYet", "sub/../library.db-journal",
                                                     ItsEngineFile}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputFiles, AFileIsReplacedWholeAndALinkLeadsToTheNewOne)
{
    // The old content is far longer than the new 9 bytes, so any left-over tail would show.
    write("game.gam", QByteArray(4000, 'Z'));
    ASSERT_TRUE(QFile::setPermissions(at("game.gam"), QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(at("game.gam"), at("link.gam")));
    EXPECT_EQ(writeOutputFile(at("link.gam"), "new bytes"), std::nullopt);
    EXPECT_EQ(read("game.gam"), "new bytes");
    EXPECT_TRUE(QFileInfo(at("link.gam")).isSymLink());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(at("game.gam")).constData(), &status), 0);
    // The mask drops the file type bits; the replaced file must still have the owner-only mode set
    // above.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(files(), (QStringList{"game.gam", "link.gam"}));

    // A device is written directly: there is no file to keep.
    EXPECT_EQ(writeOutputFile(QStringLiteral("/dev/null"), "bytes"), std::nullopt);
}

// A write that fails (a limit on the size of the files the program writes stands for a full
// disk) leaves the old file whole, and makes no file where there was none.
TEST_F(OutputFiles, AWriteThatFailsLeavesTheOldFileOrNone)
{
    write("game.gam", "the old game");
    // Lowers only the soft limit, since an unprivileged process may raise that again up to the
    // hard one. SIGXFSZ is ignored because by default it ends the process; ignored, the write past
    // 100 bytes fails with an error instead.
    struct SmallFiles {
        SmallFiles()
        {
            ::getrlimit(RLIMIT_FSIZE, &before);
            previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = before;
            small.rlim_cur = 100;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        ~SmallFiles()
        {
            ::setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, previous);
        }
        rlimit before{};
        void (*previous)(int) = nullptr;
    };
    const QByteArray game(1000, 'G');
    std::optional<QString> replaced, made, streamed;
    {
        // The limit holds for the whole process, so this block ends before the results are
        // checked. The output file, declared later, is destroyed first, still under the limit.
        SmallFiles limit;
        replaced = writeOutputFile(at("game.gam"), game.toStdString());
        made = writeOutputFile(at("new.gam"), game.toStdString());
        OutputFile file(at("game.gam"));
        if (!file.open())
            for (int i = 0; i < 50; ++i) file.write("[Event \"game\"]\r\n");
        // The loop offers 50 × 16 = 800 bytes and ignores what each write returns; commit must
        // still report the failure.
        streamed = file.commit();
    }
    for (const std::optional<QString>& why : {replaced, made, streamed}) {
        ASSERT_TRUE(why);
        EXPECT_EQ(why->toStdString(), "File too large");
    }
    EXPECT_EQ(read("game.gam"), "the old game");
    // Neither "new.gam" nor a partial file may remain.
    EXPECT_EQ(files(), QStringList{"game.gam"});
}

TEST_F(OutputFiles, WhatIsNotCommittedIsNotWritten)
{
    write("games.pdn", "the old export");
    {
        // The inner block destroys the file without a commit, and that must discard the half
        // export before the checks run.
        OutputFile file(at("games.pdn"));
        ASSERT_EQ(file.open(), std::nullopt);
        EXPECT_TRUE(file.write("half an export"));
    }
    EXPECT_EQ(read("games.pdn"), "the old export");
    EXPECT_EQ(files(), QStringList{"games.pdn"});
}

} // namespace
} // namespace cb
