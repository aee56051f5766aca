// crownbook-cli given a file that is no regular file where it reads one: a FIFO (which blocked
// the reading forever), a device such as /dev/zero (which the reading never got to the end of)
// and a folder (which ended the program with std::bad_alloc). Each is refused with a message
// that says what it is, status 1, before anything is read or stored.
#include "clirun.h"
#include "librarytest.h"
#include "storagetestsupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cb::test {
namespace {

struct ReadingCase {
    const char* name;
    QStringList arguments; // "LIB" is the test's library, "FILE" the file that is no regular file
    // What the message says of each kind of file, "%1" standing for its path.
    const char* fifo;
    const char* device;
    const char* folder;
};

class CliSpecialFiles : public LibraryTest, public testing::WithParamInterface<ReadingCase> {};

TEST_P(CliSpecialFiles, AreRefusedWithWhatTheyAre)
{
    db().close();
    const QString fifo = m_library.file("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = m_library.file("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    const ReadingCase& c = GetParam();
    for (const auto& [file, said] :
         {std::pair{fifo, c.fifo}, std::pair{QStringLiteral("/dev/zero"), c.device},
          std::pair{QStringLiteral("/dev/null"), c.device}, std::pair{folder, c.folder}}) {
        SCOPED_TRACE(file.toStdString());
        QStringList arguments;
        for (const QString& a : c.arguments)
            arguments << (a == "LIB" ? m_library.path() : a == "FILE" ? file : a);
        const CliRun r = runCli(arguments);
        EXPECT_EQ(r.code, 1) << "-1: it blocked or crashed";
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(said).arg(file))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("terminate")) << r.err.toStdString();
    }
    ASSERT_TRUE(db().open(m_library.path()));
    EXPECT_EQ(count(db(), "Games"), 0);
}

const char* const PdnFifo = "The file %1 could not be read: it is a FIFO, not a regular file.";
const char* const PdnDevice = "The file %1 could not be read: it is a device, not a regular file.";
const char* const PdnFolder = "The file %1 could not be read: it is a folder, not a file.";
const char* const GameFifo = "crownbook-cli: cannot read %1: it is a FIFO, not a regular file";
const char* const GameDevice = "crownbook-cli: cannot read %1: it is a device, not a regular file";
const char* const GameFolder = "crownbook-cli: cannot read %1: it is a folder, not a file";
const char* const NoLibraryFile =
    "%1 is not a library file: it is a FIFO, a device or a socket, not a regular file.";
const char* const LibraryFolder = "%1 is a folder, not a library file.";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Commands, CliSpecialFiles,
    testing::Values(ReadingCase{"importPdn", {"import-pdn", "LIB", "FILE"}, PdnFifo, PdnDevice, PdnFolder},
                    ReadingCase{"importPdnKeepGoing", {"import-pdn", "LIB", "FILE", "--keep-going"}, PdnFifo,
                                PdnDevice, PdnFolder},
                    ReadingCase{"checkPdn", {"check-pdn", "FILE"}, PdnFifo, PdnDevice, PdnFolder},
                    ReadingCase{"importText", {"import-text", "LIB", "FILE"}, GameFifo, GameDevice, GameFolder},
                    ReadingCase{"importVoltaris", {"import-voltaris", "LIB", "FILE"}, GameFifo, GameDevice,
                                GameFolder},
                    ReadingCase{"info", {"info", "FILE"}, NoLibraryFile, NoLibraryFile, LibraryFolder},
                    ReadingCase{"importLibrary", {"import-library", "LIB", "FILE"}, NoLibraryFile, NoLibraryFile,
                                LibraryFolder}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A name whose bytes are no UTF-8 text (a Latin-1 "\xE9") cannot be passed through QProcess,
// which encodes its arguments: the tool is started with the bytes as they are.
CliRun runWithBytes(const std::vector<std::string>& arguments)
{
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(CB_CLI)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(CB_CLI, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    const auto drain = [](int fd) {
        QByteArray all;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, n);
        ::close(fd);
        return all;
    };
    CliRun r;
    r.out = QString::fromUtf8(drain(out[0]));
    r.err = QString::fromUtf8(drain(err[0]));
    int status = 0;
    ::waitpid(child, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct NameCase {
    const char* name;
    // "LIB" is the test's library, "BAD" a name in its folder that is no UTF-8 text, "BADLIB" a
    // library file by such a name, "FILE" a PDN file of one game.
    std::vector<std::string> arguments;
};

class CliFileNames : public LibraryTest, public testing::WithParamInterface<NameCase> {};

// Each file name that is no UTF-8 text is refused with status 1 and a message; before, the tool
// read it as another name: new-library and the exports made a file named with U+FFFD (the same
// one for any such name), and a library by such a name "did not exist".
TEST_P(CliFileNames, ThatAreNoUtf8TextAreRefused)
{
    db().close();
    const std::string folder = QFile::encodeName(m_library.home()).toStdString();
    const std::string bad = folder + "/caf\xE9.file";
    const std::string badLibrary = folder + "/caf\xE9.db";
    ASSERT_EQ(runWithBytes({"new-library", folder + "/made.db"}).code, 0);
    ASSERT_EQ(::rename((folder + "/made.db").c_str(), badLibrary.c_str()), 0);
    const QString pdn =
        m_library.writeFile(QStringLiteral("one.pdn"), "[Result \"1-0\"]\n1. 11-15 23-19 1-0\n");
    ASSERT_EQ(runWithBytes({"import-pdn", QFile::encodeName(m_library.path()).toStdString(),
                            QFile::encodeName(pdn).toStdString()})
                  .code,
              0);
    const QStringList before = QDir(m_library.home()).entryList(QDir::Files);

    std::vector<std::string> arguments;
    for (const std::string& a : GetParam().arguments)
        arguments.push_back(a == "LIB"      ? QFile::encodeName(m_library.path()).toStdString()
                            : a == "BAD"    ? bad
                            : a == "BADLIB" ? badLibrary
                            : a == "FILE"   ? QFile::encodeName(pdn).toStdString()
                                            : a);
    const CliRun r = runWithBytes(arguments);
    EXPECT_EQ(r.code, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("is not UTF-8 text, and this program opens and makes files by "
                                              "names in UTF-8 only: rename the file.")))
        << r.err.toStdString();
    EXPECT_EQ(QDir(m_library.home()).entryList(QDir::Files), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Commands, CliFileNames,
    testing::Values(NameCase{"newLibrary", {"new-library", "BAD"}},
                    NameCase{"exportVoltaris", {"export-voltaris", "LIB", "1", "BAD"}},
                    NameCase{"exportHtml", {"export-html", "LIB", "BAD"}},
                    NameCase{"exportPdf", {"export-pdf", "LIB", "BAD"}},
                    NameCase{"info", {"info", "BADLIB"}},
                    NameCase{"show", {"show", "BADLIB", "1"}},
                    NameCase{"importPdn", {"import-pdn", "BADLIB", "FILE"}},
                    NameCase{"importLibrary", {"import-library", "LIB", "BADLIB"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
} // namespace cb::test
