#pragma once

#include "hiddengamesink.h"
#include "pdnimport.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace cb {

// The reading half of an import on a thread of its own: a PdnImport over a HiddenGameSink
// reads the file and enters its games into hidden documents while the caller's thread stores
// the games read before, so reading and storing overlap. What the run yields comes out in file
// order, one event per game: the game read, or the error text that ended it, as PdnImport
// reports it. The caller then does for each game what PdnImport does after reading one (the
// stop request, the status texts, saving, the notes), so an import reads and reports exactly
// as one run on one thread would.
//
// In PdnImportMode::AskAtError the reading goes on past a failing game, whose error comes out
// as its event: the caller asks the user, and stops the reading when told to.
//
// At most Capacity games wait, so a slow consumer holds the reading back instead of memory
// filling up. The games' documents are handed over whole; the reader's thread no longer
// touches a document once it has come out.
class PdnReadAhead {
public:
    static constexpr std::size_t Capacity = 256;

    struct Event {
        // A game read, or the error text that ended the reading of one.
        std::optional<PlayedGame> game;
        std::string error;
        int number = 0;    // the game's place in the file; 0 for a file that could not be read
        int firstLine = 0; // the lines read when the game began
        // Bytes of the file read before the game, and the file's size.
        std::size_t bytesRead = 0;
        std::size_t totalBytes = 0;
    };

    // Starts reading the file at path, in mode.
    PdnReadAhead(const std::string& path, PdnImportMode mode);
    // Stops the reading and waits for its thread.
    ~PdnReadAhead();
    PdnReadAhead(const PdnReadAhead&) = delete;
    PdnReadAhead& operator=(const PdnReadAhead&) = delete;

    // The next event, waiting for it; nothing once the reading has ended.
    std::optional<Event> next();
    // Ends the reading before the next game and waits for it; the games read and not yet
    // taken are dropped.
    void stop();
    // The reading's own summary, once next() has given nothing or after stop(): only whether
    // the file could be read is of use, since the caller counts what it stored.
    bool unreadable() const { return m_unreadable; }

private:
    class Forwarding;
    struct Run;
    void read(const std::string& path);
    // False when the consumer has stopped taking events.
    bool push(Event event);
    bool stopped();
    void stampBytes(Event& event) const;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Event> m_events;
    bool m_done = false;    // the reading has ended
    bool m_stopped = false; // the consumer takes no more
    bool m_unreadable = false;
    std::atomic<std::size_t> m_bytesRead{0};
    std::atomic<std::size_t> m_totalBytes{0};
    std::unique_ptr<Run> m_run;
    std::thread m_thread;
};

} // namespace cb
