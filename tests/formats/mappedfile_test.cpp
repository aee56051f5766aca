// The mapping of a game file that an import or a check reads: the bytes of a regular file, the
// refusal of every other kind of file before anything is read from it, and a file that another
// program cuts short while it is mapped (the import's side of both is in pdnimport_test.cpp).
#include "mappedfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace cb {
namespace {

namespace fs = std::filesystem;

class FileFolder : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("cb-mappedfile-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "folder");
        ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string at(const std::string& name) const { return (m_folder / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(at(name), std::ios::binary) << bytes;
        return at(name);
    }

    fs::path m_folder;
};

TEST_F(FileFolder, ARegularFileIsReadAsItStands)
{
    std::string bytes(3 * 4096 + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    for (const std::string& content : {bytes, std::string(), std::string("[Event \"x\"]")}) {
        MappedFile file;
        ASSERT_EQ(file.open(write("games.pdn", content)), std::nullopt);
        EXPECT_EQ(file.bytes(), content);
        // Pages let go are read from the file again.
        file.release(content.size());
        EXPECT_EQ(file.bytes(), content);
        EXPECT_FALSE(file.cutShort());
    }
    // A file that gives its size as 0 and holds bytes all the same.
    MappedFile status;
    ASSERT_EQ(status.open("/proc/self/status"), std::nullopt);
    EXPECT_NE(status.bytes().find("VmRSS"), std::string_view::npos);
}

struct KindCase {
    const char* name;
    const char* path; // in the test's folder unless it starts with "/"
    const char* reason;
};

class FileKinds : public FileFolder, public testing::WithParamInterface<KindCase> {};

// None of them blocks (a FIFO without a writer) or is read at all.
TEST_P(FileKinds, AreRefusedBeforeAnythingIsRead)
{
    const KindCase& c = GetParam();
    if (std::string(c.name) == "socket") {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", at("socket").c_str());
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(s);
    }
    const std::string path = c.path[0] == '/' ? std::string(c.path) : at(c.path);
    MappedFile file;
    EXPECT_EQ(file.open(path), std::optional<std::string>(c.reason));
    EXPECT_TRUE(file.bytes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FileKinds,
    testing::Values(KindCase{"folder", "folder", "it is a folder, not a file"},
                    KindCase{"fifo", "fifo", "it is a FIFO, not a regular file"},
                    KindCase{"endlessDevice", "/dev/zero", "it is a device, not a regular file"},
                    KindCase{"emptyDevice", "/dev/null", "it is a device, not a regular file"},
                    KindCase{"socket", "socket", "it is a socket, not a regular file"},
                    KindCase{"missing", "absent.pdn", "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// The pages past the new end would end the program (SIGBUS) when read: they read as zeros.
TEST_F(FileFolder, AFileCutShortWhileMappedReadsZerosPastItsNewEnd)
{
    const std::string bytes(64 * 1024, 'x');
    const std::string path = write("games.pdn", bytes);
    MappedFile file;
    ASSERT_EQ(file.open(path), std::nullopt);
    ASSERT_EQ(file.bytes()[40000], 'x');
    file.release(bytes.size());
    ASSERT_EQ(::truncate(path.c_str(), 10), 0);

    EXPECT_TRUE(file.cutShort());
    EXPECT_EQ(file.bytes().substr(0, 10), bytes.substr(0, 10));
    EXPECT_EQ(file.bytes()[40000], '\0');
    EXPECT_EQ(file.bytes().size(), bytes.size());
}

} // namespace
} // namespace cb
