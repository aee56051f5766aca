// Reads a PDN file (by default the master archive oca_2.0.pdn of the shared data) through the PDN
// reader, several times over, and prints games and plies per second: once with a sink that plays
// every move on a position under the rules, once with a sink that takes every move unjudged (the
// reader alone). Usage: cb_bench_pdnreader [FILE] [ROUNDS]
#include "pdngamesink.h"
#include "pdnimport.h"
#include "pdnimportprogress.h"
#include "pdnreplaysink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class QuietProgress : public cb::PdnImportProgress {
public:
    void setStatus(const std::string&) override {}
    bool stopRequested() override { return false; }
    void reportError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

// Takes every move as made, so only the reader's own work is timed.
class AcceptingSink : public cb::PdnGameSink {
public:
    cb::SinkError beginGame() override { return std::nullopt; }
    cb::SinkError setStartPosition(const cb::Position&) override { return std::nullopt; }
    cb::MoveOutcome enterMove(int, int) override
    {
        ++plies;
        return {true, std::nullopt};
    }
    cb::SinkError annotate(std::string_view, std::string_view) override { return std::nullopt; }
    cb::SinkError openVariation() override { return std::nullopt; }
    cb::SinkError closeVariation() override { return std::nullopt; }
    cb::SinkError importInformation(const cb::PdnInformation&) override { return std::nullopt; }
    cb::SinkError saveGame() override { return std::nullopt; }
    void discardGame() override {}
    long long plies = 0;
};

template <typename Sink>
void measure(const char* label, const std::string& text, int rounds, long long (*plies)(const Sink&))
{
    double best = 1e300;
    int games = 0;
    long long plyCount = 0;
    for (int round = 0; round < rounds; ++round) {
        Sink sink;
        QuietProgress progress;
        const auto start = std::chrono::steady_clock::now();
        const cb::PdnImportSummary summary = cb::PdnImport(sink, progress).run(text);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, seconds);
        games = summary.imported;
        plyCount = plies(sink);
    }
    std::printf(
        "%-28s %7d games %9lld plies  best of %d: %8.1f ms  %10.0f games/s  %12.0f plies/s  %7.1f MB/s\n",
        label, games, plyCount, rounds, best * 1000, games / best, plyCount / best, text.size() / best / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string path =
        argc > 1 && *argv[1] != 0 ? argv[1] : std::string(CB_SHARED_DATA_DIR) + "/pdn/oca_2.0.pdn";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cb_bench_pdnreader: cannot read %s\n", path.c_str());
        return 1;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    const std::string text = contents.str();
    std::printf("%s: %.1f MB\n", path.c_str(), text.size() / 1e6);

    measure<cb::PdnReplaySink>("reader + rules (replay)", text, rounds, [](const cb::PdnReplaySink& s) {
        return static_cast<long long>(s.savedPlies());
    });
    measure<AcceptingSink>("reader alone", text, rounds, [](const AcceptingSink& s) { return s.plies; });
    return 0;
}
