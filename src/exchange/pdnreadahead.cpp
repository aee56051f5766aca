#include "pdnreadahead.h"

#include "gamedocument.h"
#include "pdnimportprogress.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>

namespace cb {
namespace {

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Where the line after the one holding at begins, or the end of the text; a CR LF ends one line.
std::size_t nextLineStart(std::string_view text, std::size_t at)
{
    while (at < text.size() && !isLineEnd(text[at])) ++at;
    if (at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n') return at + 2;
    return std::min(at + 1, text.size());
}

// The lines that end in [from, to), counted as the reader counts them.
int linesIn(std::string_view text, std::size_t from, std::size_t to)
{
    int lines = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (text[i] == '\n')
            ++lines;
        else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            ++lines;
    }
    return lines;
}

bool beginsWithBracket(std::string_view text, std::size_t line)
{
    while (line < text.size() && (text[line] == ' ' || text[line] == '\t')) ++line;
    return line < text.size() && text[line] == '[';
}

} // namespace

// One part of the file: its run, the events it has read and not yet given out, and where it
// ended. A part read again from another place is dropped: its run stops at its next game.
struct PdnReadAhead::Part {
    PdnReader::Place from;
    std::size_t limit = std::string_view::npos;
    // Declared before the events, so that the documents go before the sink whose flags they use.
    std::unique_ptr<Run> run;
    std::deque<Event> events;
    // The events read and not yet handed on, on the part's reading thread.
    std::deque<Event> batch;
    bool done = false;
    std::atomic<bool> dropped{false};
    // Read on the consumer's own thread (read again from another place), which never waits for
    // room.
    bool byConsumer = false;
    std::optional<PdnReader::Place> end;
};

// A part's run's view of the consumer: an error report becomes the event of its game, a stop
// of the consumer stops the run before its next game. Status texts and notes are the
// consumer's to give (notes travel with their game), so they are dropped here.
class PdnReadAhead::Forwarding : public PdnImportProgress {
public:
    Forwarding(PdnReadAhead& owner, Part& part, const HiddenGameSink& sink) : m_owner(owner), m_part(part), m_sink(sink)
    {
    }

    void setStatus(const std::string&) override {}
    bool stopRequested() override { return m_owner.stopped(m_part); }
    void reportError(const std::string& text) override
    {
        Event event;
        event.error = text;
        event.number = m_sink.currentGame();
        event.firstLine = m_sink.currentFirstLine();
        event.start = m_sink.currentStart();
        event.startsClear = m_sink.currentStartsClear();
        stampBytes(event);
        m_owner.push(m_part, std::move(event));
    }
    void setBytesRead(std::size_t done, std::size_t total) override
    {
        m_bytesRead = done;
        m_totalBytes = total;
    }
    // The consumer asks the user; the reading goes on meanwhile, and is stopped if so told.
    FailedGameChoice askAboutFailedGame(const std::string& text) override
    {
        reportError(text);
        return FailedGameChoice::Skip;
    }
    void stampBytes(Event& event) const
    {
        event.bytesRead = m_bytesRead;
        event.totalBytes = m_totalBytes;
    }

private:
    PdnReadAhead& m_owner;
    Part& m_part;
    const HiddenGameSink& m_sink;
    std::size_t m_bytesRead = 0;
    std::size_t m_totalBytes = 0;
};

// The sink numbers its games through the run, and the run reads into the sink.
struct PdnReadAhead::Run {
    Run(PdnReadAhead& owner, Part& part, PdnImportMode mode)
        : sink(import,
               [&owner, &part, this](PlayedGame&& game) -> SinkError {
                   Event event;
                   event.number = game.game;
                   event.firstLine = game.firstLine;
                   event.start = game.start;
                   event.startsClear = game.startsClear;
                   progress.stampBytes(event);
                   if (s_failAfter > 0 && s_failAfter-- == 1) throw std::bad_alloc();
                   // The storing thread's work that needs only the moves is done here.
                   game.parts = GameMoveParts::of(*game.doc);
                   event.game = std::move(game);
                   if (owner.push(part, std::move(event))) return std::nullopt;
                   return SinkFailure{"The import has stopped.", true};
               }),
          progress(owner, part, sink), import(sink, progress, mode)
    {
    }
    HiddenGameSink sink;
    Forwarding progress;
    PdnImport import;
};

std::atomic<int> PdnReadAhead::s_failAfter{0};

int PdnReadAhead::defaultThreads()
{
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(processors - 1, 1, 4);
}

PdnReadAhead::PdnReadAhead(const std::string& path, PdnImportMode mode, int threads, std::size_t partBytes)
    : m_mode(mode), m_path(path), m_partBytes(std::max<std::size_t>(partBytes, 1))
{
    threads = std::max(threads, 1);
    // Each thread has a part in hand and one waiting, beside the one being taken.
    m_partsAhead = static_cast<std::size_t>(2 * threads + 1);
    if (std::optional<std::string> unreadable = m_file.open(path)) {
        auto part = std::make_shared<Part>();
        Event event;
        event.error = PdnImport::unreadableFileText(path, *unreadable);
        part->events.push_back(std::move(event));
        part->done = true;
        m_parts.push_back(std::move(part));
        m_unreadable = true;
        m_planning = false;
        return;
    }
    m_text = m_file.bytes();
    for (int t = 0; t < threads; ++t) m_threads.emplace_back(&PdnReadAhead::readParts, this);
}

PdnReadAhead::~PdnReadAhead()
{
    stop();
}

std::shared_ptr<PdnReadAhead::Part> PdnReadAhead::planPart()
{
    const std::string_view text = m_text;
    if (!m_planning || m_planned >= text.size()) {
        m_planning = false;
        m_room.notify_all();
        m_ready.notify_all();
        return nullptr;
    }
    auto part = std::make_shared<Part>();
    part->from = PdnReader::lineStart(text, m_planned, m_linesBefore);
    // The next part starts at the first line after the part's bytes that begins with "[".
    std::size_t next =
        m_planned + m_partBytes < text.size() ? nextLineStart(text, m_planned + m_partBytes) : text.size();
    while (next < text.size() && !beginsWithBracket(text, next)) next = nextLineStart(text, next);
    if (next < text.size()) part->limit = next;
    m_linesBefore += linesIn(text, m_planned, next);
    m_planned = next;
    m_parts.push_back(part);
    return part;
}

void PdnReadAhead::readParts()
{
    try {
        for (;;) {
            std::shared_ptr<Part> part;
            std::vector<std::unique_ptr<GameDocument>> released;
            {
                std::unique_lock lock(m_mutex);
                m_room.wait(lock,
                            [this] { return m_stopped || !m_planning || m_parts.size() < m_partsAhead; });
                if (m_stopped) return;
                released.swap(m_released);
                part = planPart();
            }
            released.clear();
            if (!part) return;
            read(*part);
        }
    } catch (const std::exception& e) {
        std::lock_guard lock(m_mutex);
        fail(&e);
    } catch (...) {
        std::lock_guard lock(m_mutex);
        fail(nullptr);
    }
}

void PdnReadAhead::fail(const std::exception* why)
{
    if (!m_failure) {
        const std::string reason = dynamic_cast<const std::bad_alloc*>(why)
                                       ? std::string("there is not enough memory")
                                   : why ? std::string(why->what())
                                         : std::string("an unknown error");
        m_failure = PdnImport::unreadableFileText(m_path, "the reading failed (" + reason + ")");
    }
    m_stopped = true;
    m_room.notify_all();
    m_ready.notify_all();
}

void PdnReadAhead::release(std::unique_ptr<GameDocument> doc)
{
    if (!doc) return;
    std::lock_guard lock(m_mutex);
    m_released.push_back(std::move(doc));
}

std::size_t PdnReadAhead::heldGames()
{
    std::lock_guard lock(m_mutex);
    std::size_t held = m_taking.size() + m_released.size();
    for (const std::shared_ptr<Part>& part : m_parts) held += part->events.size();
    return held;
}

void PdnReadAhead::read(Part& part)
{
    // A failure ends the reading here, on whichever thread reads the part.
    try {
        part.run = std::make_unique<Run>(*this, part, m_mode);
        part.run->import.runPart(m_text, part.from, part.limit);
    } catch (const std::exception& e) {
        std::lock_guard lock(m_mutex);
        fail(&e);
        part.done = true;
        return;
    } catch (...) {
        std::lock_guard lock(m_mutex);
        fail(nullptr);
        part.done = true;
        return;
    }
    std::lock_guard lock(m_mutex);
    hand(part);
    part.done = true;
    part.end = part.run->import.partEnd();
    m_ready.notify_all();
}

bool PdnReadAhead::push(Part& part, Event event)
{
    if (m_stopped || part.dropped) return false;
    part.batch.push_back(std::move(event));
    if (part.batch.size() >= BatchEvents) {
        // The documents handed back go here too, not only between two parts: a part may hold
        // every game of the file.
        std::vector<std::unique_ptr<GameDocument>> released;
        std::unique_lock lock(m_mutex);
        hand(part);
        if (!part.byConsumer)
            m_room.wait(lock, [&] { return m_stopped || part.dropped || part.events.size() < PartEvents; });
        released.swap(m_released);
        lock.unlock();
    }
    return true;
}

void PdnReadAhead::hand(Part& part)
{
    for (Event& event : part.batch) part.events.push_back(std::move(event));
    part.batch.clear();
    if (m_waiting) m_ready.notify_all();
}

bool PdnReadAhead::stopped(const Part& part)
{
    return m_stopped || part.dropped;
}

std::optional<PdnReadAhead::Event> PdnReadAhead::next()
{
    // Once the reading has ended, the events of parts read ahead of its end are not wanted.
    if (m_endTold) return std::nullopt;
    std::optional<Event> event = take();
    if (!event) return endEvent();
    if (event->number != 0) {
        const int number = ++m_games;
        if (!event->error.empty()) event->error = renumberedErrorText(event->error, event->number, number);
        if (event->game) event->game->game = number;
        event->number = number;
        // No reading goes back before the games given out: their pages may leave memory.
        m_file.release(event->start);
    }
    return event;
}

std::optional<PdnReadAhead::Event> PdnReadAhead::endEvent()
{
    m_endTold = true;
    std::optional<std::string> why;
    {
        std::lock_guard lock(m_mutex);
        why = m_failure;
    }
    if (!why && m_file.cutShort()) why = PdnImport::cutShortFileText(m_path);
    if (!why) return std::nullopt;
    m_unreadable = true;
    Event event;
    event.error = *why;
    return event;
}

void PdnReadAhead::readFrontAgain(std::unique_lock<std::mutex>& lock)
{
    std::shared_ptr<Part> again = std::make_shared<Part>();
    again->from = *m_joinAt;
    again->limit = m_parts.front()->limit;
    again->byConsumer = true;
    m_parts.front()->dropped = true;
    m_room.notify_all();
    m_finished.push_back(std::exchange(m_parts.front(), again));
    m_taking.clear();
    m_joinAt.reset();
    lock.unlock();
    read(*again);
    lock.lock();
}

// The front part's events are taken over in batches, so that the lock is taken once a batch.
std::optional<PdnReadAhead::Event> PdnReadAhead::take()
{
    for (;;) {
        if (m_taking.empty()) {
            std::unique_lock lock(m_mutex);
            if (m_stopped) return std::nullopt;
            if (m_parts.empty()) {
                if (!m_planning) return std::nullopt;
                wait(lock);
                continue;
            }
            Part& part = *m_parts.front();
            if (!part.events.empty()) {
                m_taking.swap(part.events);
                // The part's reading may wait for room.
                m_room.notify_all();
                continue;
            }
            if (!part.done) {
                wait(lock);
                continue;
            }
            if (m_joinAt) {
                readFrontAgain(lock);
                continue;
            }
            // The part is taken whole; the reading goes on with the next from where this one ended.
            const std::optional<PdnReader::Place> end = part.end;
            m_finished.push_back(std::move(m_parts.front()));
            m_parts.pop_front();
            m_room.notify_all();
            if (!end) {
                // The reading ended in this part (the end of the file, or an error that ends it).
                m_planning = false;
                for (const std::shared_ptr<Part>& later : m_parts) later->dropped = true;
                m_room.notify_all();
                return std::nullopt;
            }
            m_joinAt = end;
            continue;
        }
        Event& event = m_taking.front();
        if (m_joinAt) {
            // The games before the place were read by the part before, as part of its own.
            if (event.start < m_joinAt->pos) {
                m_taking.pop_front();
                continue;
            }
            if (event.start != m_joinAt->pos || !event.startsClear) {
                std::unique_lock lock(m_mutex);
                readFrontAgain(lock);
                continue;
            }
            m_joinAt.reset();
        }
        Event taken = std::move(event);
        m_taking.pop_front();
        return taken;
    }
}

void PdnReadAhead::wait(std::unique_lock<std::mutex>& lock)
{
    m_waiting = true;
    m_ready.wait(lock);
    m_waiting = false;
}

void PdnReadAhead::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_room.notify_all();
        m_ready.notify_all();
    }
    for (std::thread& thread : m_threads)
        if (thread.joinable()) thread.join();
    // The documents of the games not taken go, on this thread, and those handed back since the
    // reading ended; the sinks stay for those taken.
    m_released.clear();
    m_taking.clear();
    for (std::shared_ptr<Part>& part : m_parts) {
        part->events.clear();
        part->batch.clear();
        m_finished.push_back(std::move(part));
    }
    m_parts.clear();
}

} // namespace cb
