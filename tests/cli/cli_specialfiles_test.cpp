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

} // namespace
} // namespace cb::test
