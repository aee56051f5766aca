// Writes the program's data file of opening names (src/library/data/openingnames.txt) from
// the lookup file and the archive in ../shared/data/pdn, and tells on standard error what it
// left out and why:
//   cb_make_opening_names LOOKUP_FILE ARCHIVE_PDN > src/library/data/openingnames.txt
#include "openingnamesource.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: cb_make_opening_names LOOKUP_FILE ARCHIVE_PDN\n", stderr);
        return 2;
    }
    const auto source = cb::test::readLookupFile(argv[1]);
    if (!source) {
        std::fprintf(stderr, "cb_make_opening_names: %s cannot be read as a lookup file\n", argv[1]);
        return 1;
    }
    const auto checked = cb::test::checkOpenings(*source, argv[2]);
    for (const auto& c : checked) {
        std::fprintf(stderr, "%-26s %-12s %5d archive games  %s%s%s\n", c.source.name.c_str(),
                     c.generatedPlies ? ("ply " + std::to_string(*c.generatedPlies)).c_str() : "beyond 7",
                     c.archiveGames, c.moves.c_str(), c.leftOut.empty() ? "" : "  LEFT OUT: ", c.leftOut.c_str());
    }
    std::fputs(cb::test::dataFileText(checked).c_str(), stdout);
    return 0;
}
