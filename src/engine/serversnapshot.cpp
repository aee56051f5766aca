#include "serversnapshot.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace cb {
namespace {

struct Snapshot {
    std::uint64_t xmin = 0;
    std::uint64_t xmax = 0;
    std::vector<std::uint64_t> running; // in order
};

std::optional<Snapshot> parsed(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3) return std::nullopt;
    Snapshot s;
    bool ok = false;
    s.xmin = parts[0].toULongLong(&ok);
    if (!ok) return std::nullopt;
    s.xmax = parts[1].toULongLong(&ok);
    if (!ok || s.xmax < s.xmin) return std::nullopt;
    if (!parts[2].isEmpty()) {
        for (const QString& id : parts[2].split(QLatin1Char(','))) {
            s.running.push_back(id.toULongLong(&ok));
            if (!ok || s.running.back() < s.xmin || s.running.back() >= s.xmax) return std::nullopt;
        }
    }
    std::sort(s.running.begin(), s.running.end());
    return s;
}

bool listed(const std::vector<std::uint64_t>& sorted, std::uint64_t id)
{
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

} // namespace

// The transactions that have ended by now but had not by before: those running at before, and
// those that began after it (from its xmax on), unless they are running now.
bool transactionsEndedBetween(const QString& before, const QString& now)
{
    const std::optional<Snapshot> then = parsed(before);
    const std::optional<Snapshot> later = parsed(now);
    if (!then || !later || later->xmax < then->xmax || later->xmin < then->xmin) return true;
    auto endedSince = [&](std::uint64_t id) { return id < later->xmax && !listed(later->running, id); };
    for (const std::uint64_t id : then->running)
        if (endedSince(id)) return true;
    // More transactions began than are running now: one of them has ended.
    if (later->xmax - then->xmax > later->running.size()) return true;
    for (std::uint64_t id = then->xmax; id < later->xmax; ++id)
        if (endedSince(id)) return true;
    return false;
}

} // namespace cb
