#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cb {

// The bytes of a game file that an import or a check reads, mapped into memory rather than
// copied into it: a page of the file comes in when the reading reaches it and leaves again when
// release() lets it go, so the memory of a reading is bounded by the part it holds at once,
// not by the size of the file. A page let go stays readable: it is read from the file again.
//
// Only a regular file is read. A folder, a FIFO, a device (/dev/zero) or a socket is refused
// before anything is read from it, since a FIFO blocks the reading and a device may never end.
// Another program may cut the file short while it is mapped: the bytes past its new end then
// read as zeros, instead of ending the program, and cutShort() says so.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Opens the file at path and maps it whole, letting go of the file mapped before. The
    // reason when it cannot be read: the system's message ("No such file or directory"), or
    // what it is when it is no regular file ("it is a folder, not a file", "it is a FIFO, not
    // a regular file"). bytes() is then empty.
    std::optional<std::string> open(const std::string& path);

    std::string_view bytes() const { return {m_data, m_size}; }
    // Lets the pages wholly before offset leave memory, once they make at least ReleaseStep
    // bytes more than those let go before (a call for every game costs no system call).
    void release(std::size_t offset) const;
    static constexpr std::size_t ReleaseStep = std::size_t{1} << 20;
    // Whether the file is now shorter than when it was opened (its last bytes read as zeros).
    bool cutShort() const;

private:
    void close();

    const char* m_data = nullptr;
    std::size_t m_size = 0;
    void* m_map = nullptr; // the mapping, or null when the bytes were read into m_copy
    std::size_t m_mapSize = 0;
    std::string m_copy;
    int m_fd = -1;
    int m_slot = -1;                                // the mapping's place among those whose pages may vanish
    mutable std::atomic<std::size_t> m_released{0}; // the pages before this offset are let go
};

} // namespace cb
