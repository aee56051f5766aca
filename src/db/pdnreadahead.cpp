#include "pdnreadahead.h"

#include "gamedocument.h"
#include "pdnimportprogress.h"

namespace cb {

// The reading run's view of the consumer: an error report becomes the event of its game, a
// stop of the consumer stops the run before its next game. Status texts and notes are the
// consumer's to give (notes travel with their game), so they are dropped here.
class PdnReadAhead::Forwarding : public PdnImportProgress {
public:
    Forwarding(PdnReadAhead& owner, const HiddenGameSink& sink) : m_owner(owner), m_sink(sink) {}

    void setStatus(const std::string&) override {}
    bool stopRequested() override { return m_owner.stopped(); }
    void reportError(const std::string& text) override
    {
        Event event;
        event.error = text;
        event.number = m_sink.currentGame();
        event.firstLine = m_sink.currentFirstLine();
        m_owner.stampBytes(event);
        m_owner.push(std::move(event));
    }
    void setBytesRead(std::size_t done, std::size_t total) override
    {
        m_owner.m_bytesRead = done;
        m_owner.m_totalBytes = total;
    }
    // The consumer asks the user; the reading goes on meanwhile, and is stopped if so told.
    FailedGameChoice askAboutFailedGame(const std::string& text) override
    {
        reportError(text);
        return FailedGameChoice::Skip;
    }

private:
    PdnReadAhead& m_owner;
    const HiddenGameSink& m_sink;
};

PdnReadAhead::PdnReadAhead(const std::string& path, PdnImportMode mode)
    : m_run(std::make_unique<Run>(*this, mode)), m_thread(&PdnReadAhead::read, this, path)
{
}

PdnReadAhead::~PdnReadAhead()
{
    stop();
}

// The sink numbers its games through the run, and the run reads into the sink. The sink lives
// as long as the read-ahead, since the documents it hands over use its flags.
struct PdnReadAhead::Run {
    Run(PdnReadAhead& owner, PdnImportMode mode)
        : sink(import,
               [&owner](PlayedGame&& game) -> SinkError {
                   Event event;
                   event.number = game.game;
                   event.firstLine = game.firstLine;
                   owner.stampBytes(event);
                   event.game = std::move(game);
                   if (owner.push(std::move(event))) return std::nullopt;
                   return SinkFailure{"The import has stopped.", true};
               }),
          progress(owner, sink), import(sink, progress, mode)
    {
    }
    HiddenGameSink sink;
    Forwarding progress;
    PdnImport import;
};

void PdnReadAhead::read(const std::string& path)
{
    const PdnImportSummary summary = m_run->import.runFile(path);
    std::lock_guard lock(m_mutex);
    m_unreadable = summary.unreadable;
    m_done = true;
    m_changed.notify_all();
}

bool PdnReadAhead::push(Event event)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopped || m_events.size() < Capacity; });
    if (m_stopped) return false;
    // Only a consumer that found the queue empty waits for this event.
    const bool wasEmpty = m_events.empty();
    m_events.push_back(std::move(event));
    if (wasEmpty) m_changed.notify_all();
    return true;
}

void PdnReadAhead::stampBytes(Event& event) const
{
    event.bytesRead = m_bytesRead;
    event.totalBytes = m_totalBytes;
}

bool PdnReadAhead::stopped()
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

std::optional<PdnReadAhead::Event> PdnReadAhead::next()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_events.empty() || m_done; });
    if (m_events.empty()) return std::nullopt;
    Event event = std::move(m_events.front());
    // Only a reader that found the queue full waits for the room.
    const bool wasFull = m_events.size() >= Capacity;
    m_events.pop_front();
    if (wasFull) m_changed.notify_all();
    return event;
}

void PdnReadAhead::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable()) m_thread.join();
    // The documents of the games not taken go with the events, on this thread.
    m_events.clear();
}

} // namespace cb
