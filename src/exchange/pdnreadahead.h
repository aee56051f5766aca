#pragma once

#include "hiddengamesink.h"
#include "mappedfile.h"
#include "pdnimport.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cb {

// The reading half of an import on threads of their own: the file is read in parts of about
// PartBytes, each part by a PdnImport over a HiddenGameSink on one of the reading threads, which
// enter its games into hidden documents while the caller's thread stores the games read
// before. What the run yields comes out in file order, one event per game: the game read, or
// the error text that ended it, as one PdnImport over the whole file reports it. The caller
// then does for each game what PdnImport does after reading one (the stop request, the status
// texts, saving, the notes), so an import reads and reports exactly as one run on one thread
// would.
//
// A part starts at a line that begins with "[" and ends where the first game that starts at
// or after the next part's start begins (PdnImport::runPart). In a file of whole games that
// is the next part's first game. Where a game runs on across the start of the next part (a
// failed game skipped up to its result, a "[" inside a comment), the next part's games are
// taken from the one its predecessor ended at; when the next part has no game starting there,
// it is read again from that place.
//
// In PdnImportMode::AskAtError the reading goes on past a failing game, whose error comes out
// as its event: the caller asks the user, and stops the reading when told to.
//
// At most PartsAhead parts are read ahead of the one being taken, and a part's reading holds at
// most PartEvents games not yet taken (a part may hold all the games of a file in which no line
// starts a game, such as a file of one line), so a slow consumer holds the reading back instead
// of memory filling up. The file is mapped (MappedFile), and the pages before the game taken
// last leave memory, so the memory of the reading is that of the parts ahead, whatever the size
// of the file. The games' documents are handed over whole; the
// reading threads no longer touch a document once it has come out.
//
// A file that cannot be read (one that is no regular file included), one that another program
// cuts short while it is read, and a failure of a reading thread (an exception, such as memory
// running out) each end the reading with an event of number 0 that says so, after the games
// read before; unreadable() is then true.
class PdnReadAhead {
public:
    static constexpr std::size_t PartBytes = 64 * 1024;
    // The games a reading thread hands on at a time.
    static constexpr std::size_t BatchEvents = 16;
    // The games of a part read and not yet taken, at most, once its reading has handed them on;
    // the reading waits for the consumer there. More than a part of PartBytes holds of the
    // shortest games (about 900).
    static constexpr std::size_t PartEvents = 1024;

    struct Event {
        // A game read, or the error text that ended the reading of one.
        std::optional<PlayedGame> game;
        std::string error;
        int number = 0;    // the game's place in the file; 0 for a file that could not be read
        int firstLine = 0; // the lines read when the game began
        // Bytes of the file read before the game, and the file's size.
        std::size_t bytesRead = 0;
        std::size_t totalBytes = 0;
        // Where the game starts in the file (PlayedGame::start, startsClear).
        std::size_t start = 0;
        bool startsClear = true;
    };

    // The reading threads of an import: one for each processor beside the caller's, at most 4.
    static int defaultThreads();

    // Starts reading the file at path, in mode, on threads reading threads (at least 1), in
    // parts of about partBytes.
    PdnReadAhead(const std::string& path, PdnImportMode mode, int threads = defaultThreads(),
                 std::size_t partBytes = PartBytes);
    // Stops the reading and waits for its threads.
    ~PdnReadAhead();
    PdnReadAhead(const PdnReadAhead&) = delete;
    PdnReadAhead& operator=(const PdnReadAhead&) = delete;

    // The next event, waiting for it; nothing once the reading has ended.
    std::optional<Event> next();
    // Ends the reading before the next game and waits for it; the games read and not yet
    // taken are dropped.
    void stop();
    // Whether the file could not be read, or not to its end (its event has the number 0).
    bool unreadable() const { return m_unreadable; }
    // Takes back the document of a game that came out, once the caller is done with it: the
    // reading threads free it as they read, off the caller's thread.
    void release(std::unique_ptr<GameDocument> doc);
    // The games the read-ahead holds: read and not yet taken, or handed back and not yet freed
    // (for tests of its bound).
    std::size_t heldGames();

    // A seam for tests of a reading thread's failure: the games-th game that the reading
    // threads of any read-ahead read from now on throws std::bad_alloc, as when memory runs
    // out. 0 turns it off.
    static void failReadingAfter(int games) { s_failAfter = games; }

private:
    class Forwarding;
    struct Run;
    struct Part;

    void readParts();
    // The part after the last one planned, or nothing at the end of the text. Under the lock.
    std::shared_ptr<Part> planPart();
    // Reads part on the calling thread.
    void read(Part& part);
    // False when the consumer has stopped taking events or the part is no longer wanted.
    bool push(Part& part, Event event);
    // Hands the part's batch on to the consumer. Under the lock.
    void hand(Part& part);
    bool stopped(const Part& part);
    // The front part's next event, once the parts before it are taken; waits for it. Nothing
    // once the reading has ended.
    std::optional<Event> take();
    // Reads the front part again from m_joinAt, on this thread. Under the lock.
    void readFrontAgain(std::unique_lock<std::mutex>& lock);
    // Waits for an event or the end of a part. Under the lock.
    void wait(std::unique_lock<std::mutex>& lock);

    // A reading thread's failure: it ends the reading. Under the lock.
    void fail(const std::exception* why);
    // The event that tells why the reading ended early, once; nothing when it did not.
    std::optional<Event> endEvent();

    const PdnImportMode m_mode;
    const std::string m_path;
    MappedFile m_file;
    std::string_view m_text;
    std::mutex m_mutex;
    // The consumer waits for events (m_waiting while it does), the reading threads for room.
    std::condition_variable m_ready, m_room;
    bool m_waiting = false;
    // The parts planned and not yet taken whole, in file order.
    std::deque<std::shared_ptr<Part>> m_parts;
    std::size_t m_partBytes = PartBytes;
    std::size_t m_partsAhead = 1;
    // The parts taken or dropped, kept for the flags their sinks lend the documents handed over.
    std::vector<std::shared_ptr<Part>> m_finished;
    // Documents handed back, for a reading thread to free; declared after the parts, so that
    // they go before the sinks whose flags they use.
    std::vector<std::unique_ptr<GameDocument>> m_released;
    // Where the next part to plan starts, and the lines before it.
    std::size_t m_planned = 0;
    int m_linesBefore = 0;
    bool m_planning = true;
    // Where the games of the front part are to start (where the part before ended); nothing
    // once the front part's games are taken from its first.
    std::optional<PdnReader::Place> m_joinAt;
    // The front part's events taken over by the consumer, not yet given out.
    std::deque<Event> m_taking;
    int m_games = 0; // games given out so far
    std::atomic<bool> m_stopped{false};
    bool m_unreadable = false;
    // Why the reading ended before the end of the file (a thread's failure); told once, after
    // the games read before it, as is a file cut short.
    std::optional<std::string> m_failure;
    bool m_endTold = false; // the reading has ended, and next() said why if it had to

    std::vector<std::thread> m_threads;
    static std::atomic<int> s_failAfter;
};

} // namespace cb
