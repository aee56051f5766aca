#pragma once

#include "gamesfilter.h"

#include <QString>

#include <optional>

namespace cb {

// What a games list shows: the games a search opened it with (none for a full list), its
// filter once one was accepted, its quick search and its sort specification. The list's SQL is
// built from the same parts (hitListWhereClause or filterWhereClause, quickSearchClause,
// orderByClause).
struct GamesSelection {
    HitList hitList;
    std::optional<GamesFilter> filter;
    QString quickSearch;
    QString sortSpecification;

    // The where clause with the quick search, and the order-by clause, of the list's SQL.
    BoundClause whereClause() const;
    QString orderByClause() const;
};

} // namespace cb
