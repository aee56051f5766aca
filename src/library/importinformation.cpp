#include "importinformation.h"

#include "informationimporter.h"

namespace cb {

// Both run through an InformationImporter made for the one call; an import run keeps one for
// all its games instead, so that its statements are prepared only once.

std::optional<int> findOrAddPlayer(Database& db, const QString& nameText)
{
    return InformationImporter(db).findOrAddPlayer(nameText);
}

std::optional<QString> ImportInformation(Database& db, GameDocument& doc, const std::string& sPlayer1,
                                         const std::string& sPlayer2, const std::string& sResult,
                                         const std::string& sDate, const std::string& sEvent,
                                         const std::string& sSite)
{
    return InformationImporter(db).importInformation(doc, sPlayer1, sPlayer2, sResult, sDate, sEvent, sSite);
}

} // namespace cb
