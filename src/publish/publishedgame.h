#pragma once

#include "boarddrawing.h"
#include "exportgametext.h"
#include "position.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cb {

class Database;
class GameDocument;

// One game as the printed pages and the web page show it, with every position worked out by
// the program: what is printed or replayed is exactly what the game window shows.
struct PublishedGame {
    int gameNumber = -1; // -1 for a game never saved
    // "Game #12 - Smith,John v Jones,Ann"; "New Game" for a game never saved; the players only
    // when either side is given.
    std::string title;
    // The information given, each as its label ("Event", "Site", "Date", "Round/Game", "Black",
    // "White", "Result", "Notes") and its text: the texts that are not blank, the written date,
    // both players when either is given ("Not Specified" for the other).
    std::vector<std::pair<std::string, std::string>> information;
    // The moves in list order (texts in the window's notation, markers, comments, levels, the
    // current move marked), the start position of a set-up game, the result.
    GameExportInput game;
    // The position after every entry; [0] is the start position.
    std::vector<Position> positions;
    // The entry the game window's Next goes to from each entry: the next move of the move text
    // whose level is not deeper; the entry itself at the end of the moves.
    std::vector<int> next;
    int current = 0;   // the entry shown
    BoardDrawing look; // rotation, square labels and colours of the window's board
};

// The game of doc as it stands: its information with the player names read from "Players",
// the moves, the positions after every entry, Next's entries, the position shown and the
// window's board look (monochrome as given). The message on an engine error.
std::optional<QString> publishedGame(Database& db, const GameDocument& doc, bool monochrome,
                                     PublishedGame& out);

// The last move of the main line, where a stored game is shown when no entry is asked for; 0
// for a game without moves.
int lastTrunkEntry(const GameDocument& doc);

// A game of a list to print or publish: its number and the entry to show (a search's hit), or
// the end of the main line when entry is negative.
struct ListedGame {
    std::int64_t number = 0;
    int entry = -1;
};

// Reads stored games one after another into a document of its own, for a print or a page of
// many games: each in Standard notation, not rotated, in colour.
class PublishedGameReader {
public:
    // db must outlive the reader.
    explicit PublishedGameReader(Database& db);
    ~PublishedGameReader();
    PublishedGameReader(const PublishedGameReader&) = delete;
    PublishedGameReader& operator=(const PublishedGameReader&) = delete;

    // The game, shown at its entry. The message ("Game #N is not in this library.", an engine
    // error, a malformed record) when it cannot be read.
    std::optional<QString> read(const ListedGame& listed, PublishedGame& out);

private:
    struct State;
    Database& m_db;
    std::unique_ptr<State> m_state;
};

// The numbers of every game of the library, in the order of their numbers. The message on an
// engine error.
std::optional<QString> libraryGameNumbers(Database& db, std::vector<std::int64_t>& out);

// What an export of games to a printed or published file reports.
struct PublishSummary {
    int written = 0;               // games written
    std::vector<QString> problems; // the games that could not be read, each with its message
    bool stopped = false;          // stopped between two games
    std::optional<QString> error;  // the file could not be written, or an engine error: nothing was written
};

// Asked before every game with the games handled so far and their total; false stops the work there.
using PublishProgress = std::function<bool(int handled, int total)>;

} // namespace cb
