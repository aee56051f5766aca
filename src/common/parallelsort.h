#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cb {

// Runs work(part) for every part below parts, on up to `threads` threads (the caller's among
// them), and returns once all have run. An exception in a helper thread (memory running out)
// stops the parts not yet begun and is thrown again on the caller's thread.
inline void runParts(std::size_t parts, std::size_t threads, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next = 0;
    std::mutex mutex;
    std::exception_ptr failure;
    auto run = [&] {
        try {
            for (std::size_t i; (i = next++) < parts;) work(i);
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
            next = parts;
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < std::min(threads, parts); ++t) helpers.emplace_back(run);
    run();
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

// Sorts v by before, a strict total order (no two elements equal), on `threads` threads: each
// sorts a stretch, then the stretches are merged in pairs. With a total order the result is the
// one std::sort gives.
template <class T, class Before> void parallelSort(std::vector<T>& v, std::size_t threads, Before before)
{
    threads = std::max<std::size_t>(1, std::min(threads, v.size() / 4096 + 1));
    std::vector<std::size_t> runs{0};
    for (std::size_t part = 1; part <= threads; ++part) runs.push_back(v.size() * part / threads);
    const auto at = [&](std::size_t r) { return static_cast<std::ptrdiff_t>(runs[r]); };
    runParts(threads, threads,
             [&](std::size_t part) { std::sort(v.begin() + at(part), v.begin() + at(part + 1), before); });
    if (runs.size() <= 2) return;
    std::vector<T> merged(v.size());
    while (runs.size() > 2) {
        std::vector<std::size_t> next{0};
        const std::size_t pairs = (runs.size() - 1) / 2;
        runParts(pairs, threads, [&](std::size_t p) {
            std::merge(v.begin() + at(2 * p), v.begin() + at(2 * p + 1), v.begin() + at(2 * p + 1),
                       v.begin() + at(2 * p + 2), merged.begin() + at(2 * p), before);
        });
        for (std::size_t p = 0; p < pairs; ++p) next.push_back(runs[2 * p + 2]);
        if ((runs.size() - 1) % 2 == 1) {
            std::copy(v.begin() + at(runs.size() - 2), v.end(), merged.begin() + at(runs.size() - 2));
            next.push_back(runs.back());
        }
        v.swap(merged);
        runs = std::move(next);
    }
}

} // namespace cb
