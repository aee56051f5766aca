#pragma once

#include "database.h"
#include "position.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QObject;
class QThread;

namespace cb {

// The games of a library as the opening explorer reads them, held in memory: for every game its
// number, its result, its start (the standard one, or the side to move and position of a set-up
// start) and the move words of its record (every entry, with its level, in entry order: 2 bytes
// an entry). With them the position index's row of a position is enough to tell which games
// pass through it on their main lines and what they played next, without reading a record.
//
// They are read from the library when first needed: refresh() on the library's own connection,
// or load() on a thread of its own through a connection of its own, which a window uses so
// that it is never held up by a large library. They stay current as the code columns do, by
// what the library tells of its changes rather than by reading it again:
//   - on a library file, the engine's data version (which every commit of another connection
//     changes) and this connection's count of changed rows (its own saves and deletes): when
//     neither has moved since the last refresh nothing is read; otherwise the games numbered
//     above the last one known are read and the games counted, and only when the count
//     differs are the numbers read (an index of four bytes a game) to find the games that went;
//   - on a server, whose snapshots tell only whether any transaction has ended since the last
//     refresh (its own saves' too), the numbers are read after any has, and the games not known
//     are read (a server hands out numbers in blocks, so a new game may be numbered below one
//     known);
//   - another library opened on the Database, or a compaction (which closes and opens the
//     library again), forgets them; they are read whole the next time.
// A refresh inside an open transaction changes nothing: what it would read may yet be rolled
// back. Games that had to be read whole inside one are read whole again after it.
class MainLines : public IndexObserver {
public:
    // One game.
    struct Game {
        std::uint32_t id = 0;       // 0 marks the place of a game that has gone
        std::uint32_t offset = 0;   // where its move words begin in words()
        std::uint16_t count = 0;    // its move words
        std::uint16_t first = 0;    // its first move word (always of the main line), 0 for none
        std::uint16_t result = 0;   // its "Result" as a number of its own (resultOf()), 0 for Null
        std::int8_t startSide = -1; // -1 the standard start; else the side to move at its set-up start
    };
    // A game from a set-up position: the position and the game's place in games().
    struct SetUpStart {
        Position start;
        std::uint32_t place = 0;
    };

    // The main lines of db, made when first asked for and kept until db is destroyed.
    static MainLines& of(Database& db);

    // Watches db (to forget the games when another library opens); db may go first.
    explicit MainLines(Database& db);
    ~MainLines() override;
    MainLines(const MainLines&) = delete;
    MainLines& operator=(const MainLines&) = delete;

    // Brings the games up to date with the library as this connection sees it, reading them
    // whole on this connection when they are not held (see above). The engine's message on a
    // failure: the games are then forgotten and read again next time.
    std::optional<QString> refresh();

    // Reads the games whole on a thread of its own through a connection of its own to the
    // library, then, on the thread of receiver, takes them over and calls done (also when the
    // read failed, or the library was closed meanwhile: they are then not held). False (and
    // nothing started) while a read is under way or no library is open.
    bool load(QObject* receiver, std::function<void()> done);
    bool isLoading() const { return m_loading; }
    bool isLoaded() const { return m_loaded; }
    // The message of the last background read that failed, empty when none did.
    const QString& loadError() const { return m_loadError; }

    // The games in the order they were read (numbers rising, then those added).
    const std::vector<Game>& games() const { return m_store.games; }
    const std::uint16_t* words() const { return m_store.words.data(); }
    const std::vector<SetUpStart>& setUpStarts() const { return m_store.setUps; }
    // The place of game id in games(); nothing for a game not held.
    std::optional<std::uint32_t> placeOf(std::int64_t id) const;
    // What the game's result counts as: 2 Black wins, 3 draw, 4 White wins ("Result Score", as
    // the statistics read it); 0 for anything else (no result, a result of no such meaning).
    int scoreOf(const Game& game) const;

    std::size_t liveGames() const { return m_store.live; }
    // The memory the games take, in bytes (capacities, as allocated).
    std::size_t memoryBytes() const;
    // How often the games were read whole, and how often a refresh read anything at all.
    int loads() const { return m_loads; }
    int reconciles() const { return m_reconciles; }
    // Counts the changes of what is held (games read, added or gone, results given another
    // meaning, all forgotten): a reader whose count is still this one has nothing new to read.
    int changes() const { return m_changes; }

    void positionsWritten(const std::vector<Codes>& codes) override;
    void libraryClosed(bool destroyed) override;

    // Scratch for one reader of the games at a time (the explorer's queries): per game a mark
    // and a word. begin() gives a mark that no game carries yet.
    struct Scratch {
        std::vector<std::uint32_t> mark;
        std::vector<std::uint16_t> word;
        std::uint32_t serial = 0;
        std::uint32_t begin(std::size_t games);
    };
    Scratch& scratch() const { return m_scratch; }

private:
    struct Store {
        std::vector<Game> games;
        // The results the games have, by the numbers Game::result gives them (0 for Null).
        std::vector<std::int32_t> resultIds{0};
        std::unordered_map<std::int32_t, std::uint16_t> resultOfId;
        std::vector<std::uint16_t> words;
        std::vector<std::int32_t> placeOfId; // by GameID, -1 for none
        std::vector<SetUpStart> setUps;
        std::size_t live = 0;
        std::size_t deadWords = 0;
        std::uint32_t lastId = 0;
        // Takes one game of the library; a record that cannot be read leaves it out.
        // (result -1 for Null)
        void add(std::int64_t id, std::int32_t result, const char* record, std::size_t size);
        void remove(std::int64_t id);
        bool holds(std::int64_t id) const;
        // Drops the places of games that have gone once they hold half the words.
        void compactIfWasteful();
        // Gives back what the vectors hold beyond their games (after a whole read).
        void shrink();
    };

    std::optional<QString> reconcile();
    std::optional<QString> readScores();
    void forget();
    // Reads the games numbered above after (or only those of ids) into store.
    static std::optional<QString> readGames(Database& db, std::int64_t after, const std::vector<std::int64_t>* ids,
                                            Store& store);
    // The stamps of the library's state that tell a refresh whether to read anything.
    struct Stamps {
        std::optional<std::int64_t> dataVersion;
        std::optional<std::int64_t> changes;
        std::optional<QString> snapshot;
    };
    std::optional<Stamps> stamps();
    bool unchangedSince(const Stamps& now) const;

    Database* m_db;
    Store m_store;
    std::vector<std::int8_t> m_scoreOfResult; // by Game::result
    bool m_loaded = false;
    bool m_readInTransaction = false; // read whole inside a transaction of this connection
    std::optional<Stamps> m_stamps;
    bool m_loading = false;
    int m_generation = 0; // counts the libraries closed, so a background read knows its own
    QThread* m_thread = nullptr; // the background read under way
    std::shared_ptr<bool> m_alive; // false once this object is going
    QString m_loadError;
    int m_loads = 0;
    int m_reconciles = 0;
    int m_changes = 0;
    mutable Scratch m_scratch;
};

} // namespace cb
