#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace cb {

// One row of a statistics walk as a kind of statistics takes it: the columns of the walk's
// statement by number, read through the engine's interface or by a helper thread that read the
// row ahead.
class WalkRow {
public:
    virtual ~WalkRow() = default;
    // The column as a whole number; nothing for Null.
    virtual std::optional<std::int64_t> integer(int column) const = 0;
    // The column's bytes (empty for Null), valid while the row is the current one.
    virtual QByteArrayView bytes(int column) const = 0;
};

} // namespace cb
