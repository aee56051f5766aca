#pragma once

#include <QString>

#include <optional>
#include <string>

namespace cb {

class Database;
class GameDocument;

// Fills doc's information from the texts a game file gives (all may be empty), finding or adding
// the reference rows they name, and marks the game modified:
//   - Black from sPlayer1 and White from sPlayer2 by findOrAddPlayer; an empty text leaves the
//     side as it is;
//   - a result that is given becomes the game's result, and a "Results" row (Category 1) is
//     added when no row has that description;
//   - the date number is dateNumberFromText(sDate), 0 when that is no date;
//   - sEvent is split at its first " - " into the event and the round ("Open - 3" is the event
//     "Open", round "3"); an event or site that is given becomes the game's and gets an
//     "Events" or "Sites" row when none has that description.
// Texts are trimmed of blanks. Every value goes to the engine bound. On an engine error the
// message is returned and doc is left as it was; rows added before the error stay unless the
// caller's transaction is rolled back (a SaveBatch run, for instance).
std::optional<QString> ImportInformation(Database& db, GameDocument& doc, const std::string& sPlayer1,
                                         const std::string& sPlayer2, const std::string& sResult,
                                         const std::string& sDate, const std::string& sEvent,
                                         const std::string& sSite);

// The PlayerID of the player a name text names, adding the player when no row matches. The
// text is trimmed, then read as
//   "J.Smith"      a first initial and the last name (its second character is "."): a player
//                  whose last name is Smith and whose first names begin with J;
//   "Smith, John"  last name, ",", first names;
//   "John Smith"   first names, a blank, the last name (split at the last blank, so
//                  "Jan van Dam" is first names "Jan van", last name "Dam");
//   "Smith"        a last name alone: only a player with no first names.
// Names compare exactly as stored; Null first names compare as empty. The first row found (the
// lowest key) wins. A new player gets the last and first names as split, first names Null when
// there are none. A text whose split leaves no last name (",John", "J.") is taken whole as a
// last name, so that no second player with an empty last name (the not-specified player) can
// appear. Nothing on an engine error; the text must not be empty.
std::optional<int> findOrAddPlayer(Database& db, const QString& nameText);

} // namespace cb
