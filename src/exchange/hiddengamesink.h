#pragma once

#include "gamewriter.h"
#include "pdngamesink.h"
#include "pdnreader.h"
#include "sessionflags.h"
#include "silentprompter.h"

#include <functional>
#include <memory>
#include <vector>

namespace cb {

class GameDocument;
class PdnImport;

// A game as the reading of a PDN file leaves it: entered into its hidden document, with the
// texts its ImportInformation is to receive, and where it stands in the file.
struct PlayedGame {
    std::unique_ptr<GameDocument> doc;
    PdnInformation information;
    int game = 0;      // its place in the file, as the error texts number games
    int firstLine = 0; // the lines read when the game began
    int line = 0;      // the lines read once the game was read: the line of its error texts
    // Where the game starts in the file, and whether a reader taken up there would read it
    // (PdnReader::standsClear) as this one did.
    std::size_t start = 0;
    bool startsClear = true;
    std::vector<PdnNote> notes;
    // The record text and index codes of the moves, when the reading made them (PdnReadAhead).
    std::optional<GameMoveParts> parts;
};

// The reading half of a PDN import: each game the reader hands over is entered into a new
// hidden GameDocument exactly as a person would enter it (two board clicks per move, judged by
// the document and read back through the move-made flag; annotations and variations through
// the document's own operations), so that every rule of the game window holds for it. A saved
// game goes, whole, to the handler: the import stores it, check-pdn only looks at it. Nothing
// here touches a library, so the reading can run on a thread of its own.
//
// The documents run with flags and a prompter of the sink's own, never interactive, so they
// show nothing and share no state with the program's windows; the sink must outlive every
// document it hands over. Errors of the game record (a start position the document refuses, a
// full move list) are errors of that game.
class HiddenGameSink : public PdnGameSink {
public:
    // What becomes of a game read whole; an error makes it a failed game.
    using Handler = std::function<SinkError(PlayedGame&&)>;

    // import is the run that drives the sink (for the game numbers, lines and notes).
    HiddenGameSink(const PdnImport& import, Handler handler);
    ~HiddenGameSink() override;
    HiddenGameSink(const HiddenGameSink&) = delete;
    HiddenGameSink& operator=(const HiddenGameSink&) = delete;

    SinkError beginGame() override;
    SinkError setStartPosition(const Position& start) override;
    MoveOutcome enterMove(int fromStandard, int toStandard) override;
    SinkError annotate(std::string_view marker, std::string_view comment) override;
    SinkError openVariation() override;
    SinkError closeVariation() override;
    bool dropVariation() override;
    SinkError importInformation(const PdnInformation& information) override;
    SinkError saveGame() override;
    void discardGame() override;

    // The game begun last: its place in the file and the lines read when it began.
    int currentGame() const { return m_game.game; }
    int currentFirstLine() const { return m_game.firstLine; }
    std::size_t currentStart() const { return m_game.start; }
    bool currentStartsClear() const { return m_game.startsClear; }

    // The refusal of a game a record cannot hold, as saving it would give it; nothing when
    // the game can be stored.
    static SinkError recordRefusal(const GameDocument& doc);

private:
    const PdnImport& m_import;
    Handler m_handler;
    SilentPrompter m_prompter;
    SessionFlags m_flags;
    PlayedGame m_game;
};

} // namespace cb
