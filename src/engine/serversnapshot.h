#pragma once

#include <QString>

namespace cb {

// Whether a transaction of the server ended (committed, or rolled back) between two snapshots
// of it: before and now as the server writes a snapshot ("xmin:xmax:xip,...": every transaction
// below xmax has ended but those listed, which were running). True as well when either text is
// no snapshot, or now is older than before. A snapshot belongs to the whole server, so the
// transactions of its other databases count too.
bool transactionsEndedBetween(const QString& before, const QString& now);

} // namespace cb
