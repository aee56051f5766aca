// FEN as the tags of real files write it. A position that reads and lies within the limits must
// write back to a text that reads to the same position.
#include "fen.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    cb::Position position;
    if (cb::parseFen(text, position) || cb::positionLimitsError(position)) return 0;
    const std::string written = cb::toFen(position);
    cb::Position again;
    if (cb::parseFen(written, again) || !(again == position) || cb::toFen(again) != written) std::abort();
    return 0;
}
