#include "mappedfile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cb {
namespace {

// A page of a file mapping that lies past the file's end, once another program has cut the
// file short, raises SIGBUS when it is read. The handler below puts a page of zeros in its
// place for the mappings listed here and lets the reading go on; any other SIGBUS is handled
// as before. The list is read by the handler, so it holds lock-free atomics only.
struct Guarded {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constexpr int GuardedMappings = 64;
Guarded guarded[GuardedMappings];
struct sigaction previousHandling {};

std::uintptr_t pageSize()
{
    static const std::uintptr_t size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

void onBusError(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Guarded& g : guarded) {
        if (at < g.begin.load() || at >= g.end.load()) continue;
        void* page = reinterpret_cast<void*>(at & ~(pageSize() - 1));
        if (::mmap(page, pageSize(), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            g.cut.store(true);
            errno = savedErrno;
            return;
        }
    }
    errno = savedErrno;
    if ((previousHandling.sa_flags & SA_SIGINFO) != 0 && previousHandling.sa_sigaction != nullptr) {
        previousHandling.sa_sigaction(signal, info, context);
    } else if (previousHandling.sa_handler != SIG_DFL && previousHandling.sa_handler != SIG_IGN) {
        previousHandling.sa_handler(signal);
    } else {
        // The fault comes again on return, and ends the program as it would have.
        ::signal(SIGBUS, SIG_DFL);
    }
}

// A place in the list for the mapping at [begin, begin + size); -1 when none is free.
int guard(const void* begin, std::size_t size)
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction handling {};
        handling.sa_sigaction = onBusError;
        handling.sa_flags = SA_SIGINFO;
        sigemptyset(&handling.sa_mask);
        ::sigaction(SIGBUS, &handling, &previousHandling);
    });
    for (int i = 0; i < GuardedMappings; ++i) {
        bool free = false;
        if (!guarded[i].taken.compare_exchange_strong(free, true)) continue;
        guarded[i].cut.store(false);
        const auto at = reinterpret_cast<std::uintptr_t>(begin);
        guarded[i].begin.store(at);
        guarded[i].end.store(at + size);
        return i;
    }
    return -1;
}

void unguard(int slot)
{
    if (slot < 0) return;
    guarded[slot].end.store(0);
    guarded[slot].begin.store(0);
    guarded[slot].taken.store(false);
}

std::string kindProblem(mode_t mode)
{
    if (S_ISDIR(mode)) return "it is a folder, not a file";
    if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

} // namespace

MappedFile::~MappedFile()
{
    close();
}

void MappedFile::close()
{
    if (m_map) {
        unguard(m_slot);
        ::munmap(m_map, m_mapSize);
    }
    if (m_fd >= 0) ::close(m_fd);
    m_map = nullptr;
    m_mapSize = 0;
    m_slot = -1;
    m_fd = -1;
    m_copy.clear();
    m_data = nullptr;
    m_size = 0;
    m_released = 0;
}

std::optional<std::string> MappedFile::open(const std::string& path)
{
    close();
    // Not blocking: a FIFO is refused below instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // A socket cannot even be opened: what it is says more than the system's message.
        const int error = errno != 0 ? errno : ENOENT;
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            return kindProblem(status.st_mode);
        return std::string(std::strerror(error));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        return why;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return kindProblem(status.st_mode);
    }
    m_fd = fd;
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size > 0) {
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            m_slot = guard(map, size);
            if (m_slot >= 0) {
                m_map = map;
                m_mapSize = size;
                m_data = static_cast<const char*>(map);
                m_size = size;
                return std::nullopt;
            }
            ::munmap(map, size);
        }
    }
    // Read into memory: a file system that cannot map its files, or a file that gives its
    // size as 0 while it holds bytes (as those of /proc do).
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            const std::string why = std::strerror(errno);
            close();
            return why;
        }
        m_copy.append(buffer, static_cast<std::size_t>(count));
    }
    m_data = m_copy.data();
    m_size = m_copy.size();
    return std::nullopt;
}

void MappedFile::release(std::size_t offset) const
{
    if (!m_map) return;
    const std::size_t end = std::min(offset, m_mapSize) & ~static_cast<std::size_t>(pageSize() - 1);
    std::size_t from = m_released.load();
    while (from + ReleaseStep <= end && !m_released.compare_exchange_weak(from, end)) {
    }
    if (from + ReleaseStep > end) return;
    ::madvise(static_cast<char*>(m_map) + from, end - from, MADV_DONTNEED);
}

bool MappedFile::cutShort() const
{
    if (m_slot >= 0 && guarded[m_slot].cut.load()) return true;
    struct stat status {};
    return m_fd >= 0 && ::fstat(m_fd, &status) == 0 && static_cast<std::size_t>(status.st_size) < m_size;
}

} // namespace cb
