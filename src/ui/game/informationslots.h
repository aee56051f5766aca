#pragma once

namespace cb {

struct AppContext;
class GameDocument;
class RecordBuffer;

// The game information hand-over through the record buffer, shared by the game window's
// Information command and the save of a new game with missing information:
//   0 game number, 1 event, 2 site, 3 date number, 4 round, 5 Black's PlayerID,
//   6 White's PlayerID, 7 result, 8 notes, 9 the not-specified player's PlayerID.
void fillInformationSlots(RecordBuffer& buffer, const GameDocument& document);

// Gives the document the information of slots 1-8 and marks it modified; the players' names
// are read from the library ("Smith,John", "Not Specified"), keeping the name the document
// had when the library cannot give one.
void applyInformationSlots(AppContext& context, GameDocument& document);

} // namespace cb
