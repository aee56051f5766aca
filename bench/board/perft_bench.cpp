// Perft from the start position on one core: nodes, time and nodes per second per depth.
// Usage: cb_bench_perft [DEPTH]   (default 11)
#include "perft.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    const int depth = argc > 1 ? std::atoi(argv[1]) : 11;
    if (depth < 1 || depth > 20) {
        std::fputs("usage: cb_bench_perft [DEPTH 1-20]\n", stderr);
        return 2;
    }
    std::printf("%5s %15s %10s %15s\n", "depth", "nodes", "seconds", "nodes/s");
    for (int d = 1; d <= depth; ++d) {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t nodes = cb::perft(cb::Position::standardStart(), d);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%5d %15llu %10.3f %15.0f\n", d, static_cast<unsigned long long>(nodes), seconds,
                    seconds > 0 ? static_cast<double>(nodes) / seconds : 0.0);
    }
    return 0;
}
