#include "gamesselection.h"

#include "gamessort.h"

namespace cb {

BoundClause GamesSelection::whereClause() const
{
    return quickSearchClause(filter ? filterWhereClause(hitList, *filter) : hitListWhereClause(hitList), quickSearch);
}

QString GamesSelection::orderByClause() const
{
    return cb::orderByClause(sortSpecification);
}

} // namespace cb
