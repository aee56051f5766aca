#include "commands.h"

#include "clilibrary.h"
#include "pdnlibraryexport.h"

#include <charconv>
#include <cstdio>

namespace cb::cli {
namespace {

constexpr const char* Usage = "export-pdn LIBRARY [GAME...]";

std::optional<std::int64_t> gameNumber(const std::string& text)
{
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 1) return std::nullopt;
    return n;
}

} // namespace

// Writes every game of the library, or the games listed in their order, to standard output as
// one PDN file in the standard export form; a game that cannot be exported is reported on
// standard error and the others are written. Status 1 when any game was not written.
int runExportPdn(const Args& args)
{
    if (args.empty()) return usage(Usage);
    std::vector<std::int64_t> games;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::optional<std::int64_t> number = gameNumber(args[i]);
        if (!number) {
            std::fprintf(stderr, "crownbook-cli: bad game number \"%s\"\n", args[i].c_str());
            return usage(Usage);
        }
        games.push_back(*number);
    }
    if (args[0].size() > 1 && args[0][0] == '-') return usage(Usage);

    CliLibrary library(args[0]);
    if (!library.ok()) return 1;
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    PdnExportTarget target;
    target.write = [](std::string_view text) { return std::fwrite(text.data(), 1, text.size(), stdout) == text.size(); };
    target.report = [](const std::string& text) { std::fprintf(stderr, "crownbook-cli: %s\n", text.c_str()); };
    const PdnExportSummary summary = exportLibraryPdn(library.db(), args.size() > 1 ? &games : nullptr, target);
    // Output that could not be written is reported once, as for every command (main.cpp).
    if (summary.error && !std::ferror(stdout))
        std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(*summary.error));
    return summary.failed == 0 && !summary.error ? 0 : 1;
}

} // namespace cb::cli
