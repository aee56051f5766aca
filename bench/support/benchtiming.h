#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace cb::bench {

// Milliseconds since t was started.
inline double ms(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The first run's time and the median of all runs, in milliseconds.
struct Timing {
    double first = 0;
    double median = 0;
};

// Runs work `runs` times (at least once) and times each run.
inline Timing timeRuns(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < std::max(runs, 1); ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(ms(t));
    }
    Timing timing{times.front(), 0};
    std::sort(times.begin(), times.end());
    timing.median = times[times.size() / 2];
    return timing;
}

} // namespace cb::bench
