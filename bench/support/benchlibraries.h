#pragma once

#include <QString>

#include <optional>

namespace cb::bench {

// The libraries the benchmarks measure, made once into a cache folder (build/bench-cache) and
// kept for later runs and for the other benchmarks. Each is made as a ".part" file first and
// renamed when it is complete, so an interrupted run leaves no half library behind. Progress
// and failures are printed.

// A new, empty library at path, made from a template of its own beside it; false (printed) when
// it cannot be made.
bool newLibrary(const QString& path);

// The library of a PDN file (the master archive) imported as File > Import > PGN does, keeping
// going past games that fail: "<cache>/archive-<file name>.db". Empty when it cannot be made.
QString archiveLibrary(const QString& cache, const QString& pdn);

// A library of `games` random typical games (makeRandomGame, seeds from 1) saved through
// SaveBatch: "<cache>/random-<games>.db". Empty when it cannot be made.
QString randomLibrary(const QString& cache, int games);

// The two libraries of a benchmark run, made when absent, from the program's options
//   [--archive FILE] [--random N] [--cache DIR]
// with the given archive and cache folder as defaults and 100,000 random games. Nothing when the
// options are wrong (the usage printed with the program's name; status 2) or a library cannot be
// made (status 1).
struct BenchLibraries {
    QString archive;
    QString random;
    QString cache;
};
std::optional<BenchLibraries> benchLibraries(int argc, char* argv[], const char* program,
                                             const QString& defaultArchive, const QString& defaultCache,
                                             int& status);

} // namespace cb::bench
