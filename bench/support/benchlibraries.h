#pragma once

#include <QString>

namespace cb::bench {

// The libraries the benchmarks measure, made once into a cache folder (build/bench-cache) and
// kept for later runs and for the other benchmarks. Each is made as a ".part" file first and
// renamed when it is complete, so an interrupted run leaves no half library behind. Progress
// and failures are printed.

// The library of a PDN file (the master archive) imported as File > Import > PGN does, keeping
// going past games that fail: "<cache>/archive-<file name>.db". Empty when it cannot be made.
QString archiveLibrary(const QString& cache, const QString& pdn);

// A library of `games` random typical games (makeRandomGame, seeds from 1) saved through
// SaveBatch: "<cache>/random-<games>.db". Empty when it cannot be made.
QString randomLibrary(const QString& cache, int games);

} // namespace cb::bench
