// The shared game files read by the import's read-ahead in small parts on several threads, as
// one PdnImport run over the whole file reads them; skipped when the shared files are absent.
#include "readaheadcompare.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cb::test {
namespace {

// Runs one test for each .pdn file found under the shared data folder, with the file's path as the
// parameter. The test reads the file once as a whole and once in parts, and compares what a
// consumer sees event by event. The list of files is built when the tests are registered, so an
// absent folder leaves no tests instead of a failure.
class SharedFileInParts : public testing::Test, public testing::WithParamInterface<std::filesystem::path> {};

TEST_P(SharedFileInParts, ReadsAsOneRunDoes)
{
    std::ifstream file(GetParam(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string path = GetParam().string();
    for (PdnImportMode mode : {PdnImportMode::StopAtError, PdnImportMode::KeepGoing}) {
        const std::vector<Seen> once = readOnce(text.str(), mode);
        const std::vector<Seen> parts = readInParts(path, mode, 3, 2000);
        // The sizes are checked first, and fatally, because the loop indexes both lists by the
        // same number.
        ASSERT_EQ(parts.size(), once.size()) << path;
        for (std::size_t i = 0; i < once.size(); ++i) ASSERT_EQ(parts[i], once[i]) << path << ", event " << i;
    }
}

std::vector<std::filesystem::path> sharedFiles()
{
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = std::filesystem::path(CB_SHARED_DATA_DIR) / "pdn";
    if (!std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".pdn") files.push_back(entry.path());
    // Directory iteration has no set order; sorting keeps the index in each test's name steady
    // between runs.
    std::sort(files.begin(), files.end());
    return files;
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SharedFileInParts);
INSTANTIATE_TEST_SUITE_P(SharedData, SharedFileInParts, testing::ValuesIn(sharedFiles()),
                         [](const testing::TestParamInfo<std::filesystem::path>& info) {
                             std::string name = info.param.stem().string();
                             // Test names may hold only letters, digits and underscores. Names
                             // that become equal, such as "a-b" and "a_b", are told apart by the
                             // index.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + "_" + std::to_string(info.index);
                         });

} // namespace
} // namespace cb::test
