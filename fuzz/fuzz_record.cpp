// The record text of a stored game, as a library from elsewhere may hold it, read the way a
// game window loads it (with comment and marker rows taken from the tail of the input). A record
// that reads must write back to a text that reads to the same game, and the position codes after
// every entry must be those of a replay of the written text.
#include "gamedocument.h"
#include "sessionflags.h"
#include "silentprompter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Numbered rows from the bytes after the first NUL NUL pair: each row a number byte and a text
// up to the next NUL.
std::vector<cb::NumberedText> rows(std::string_view tail, int offset)
{
    std::vector<cb::NumberedText> out;
    while (tail.size() > 1) {
        const std::size_t end = tail.find('\0', 1);
        const std::string_view row = tail.substr(0, end);
        out.push_back({static_cast<unsigned char>(row[0]) + offset, std::string(row.substr(1))});
        if (end == std::string_view::npos) break;
        tail.remove_prefix(end + 1);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find(std::string_view("\0\0", 2));
    const std::string_view record = input.substr(0, split);
    const std::string_view tail = split == std::string_view::npos ? std::string_view() : input.substr(split + 2);
    const std::vector<cb::NumberedText> comments = rows(tail, 0);
    const std::vector<cb::NumberedText> markers = rows(tail, 1);

    cb::SilentPrompter prompter;
    cb::SessionFlags flags;
    flags.interactive = false;
    cb::GameDocument doc(prompter, flags);
    if (doc.readRecordText(record, comments, markers)) return 0;

    std::string written;
    if (doc.recordText(written)) return 0; // a game a record cannot hold is refused, not written
    cb::GameDocument again(prompter, flags);
    if (again.readRecordText(written)) std::abort();
    std::string rewritten;
    if (again.recordText(rewritten) || rewritten != written) std::abort();
    if (again.codesAfterEntries() != doc.codesAfterEntries()) std::abort();
    (void)doc.GenerateAllGameInformationString();
    return 0;
}
