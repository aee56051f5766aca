// Writes seed inputs for the record and FEN targets from PDN files:
//   cb_fuzz_makeseeds OUTFOLDER FILE.pdn...
// OUTFOLDER/record/ gets the record texts of the first games of each file (every one that
// holds variations or a set-up position, and some plain ones); OUTFOLDER/fen/ the FEN tag
// values found in the files.
#include "documentsink.h"
#include "pdnimport.h"
#include "pdnimportprogress.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

namespace {

struct QuietProgress : cb::PdnImportProgress {
    void setStatus(const std::string&) override {}
    bool stopRequested() override { return false; }
    void reportError(const std::string&) override {}
};

void write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fputs("usage: cb_fuzz_makeseeds OUTFOLDER FILE.pdn...\n", stderr);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out / "record");
    std::filesystem::create_directories(out / "fen");
    std::set<std::string> fens;
    int n = 0;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        cb::fuzz::DocumentSink sink;
        sink.keepRecords = true;
        QuietProgress progress;
        cb::PdnImport(sink, progress, cb::PdnImportMode::KeepGoing).run(bytes);
        for (std::size_t g = 0; g < sink.records.size() && g < 12; ++g)
            write(out / "record" / ("r" + std::to_string(n++)), sink.records[g]);
        const std::regex fen(R"(\[FEN\s+"([^"]*)\")");
        for (std::sregex_iterator it(bytes.begin(), bytes.end(), fen), end; it != end && fens.size() < 200; ++it)
            fens.insert((*it)[1].str());
    }
    int f = 0;
    for (const std::string& text : fens) write(out / "fen" / ("f" + std::to_string(f++)), text);
    std::printf("%d records, %d positions\n", n, f);
    return 0;
}
