// A Voltaris game file, as the playing program or anything else may have written it: the header
// lines and lists read to the end of the data, every move clicked on a game document as a
// person would (both while interactive and not), and the document's main line written back with
// the header's texts. What is written must read back complete to the same texts and moves.
#include "gamedocument.h"
#include "sessionflags.h"
#include "silentprompter.h"
#include "squares.h"
#include "voltarisgame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void click(cb::GameDocument& doc, int librarySquare)
{
    if (cb::standardFromLibrary(librarySquare) != 0) doc.clickBoardSquare(cb::indexFromLibrary(librarySquare));
}

// A text as it comes back from a file: a line feed inside a line is written as a blank.
std::string asWritten(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const cb::VoltarisGame game = cb::readVoltarisGame(bytes);
    if (game.moves.size() > bytes.size()) std::abort();

    for (const bool interactive : {false, true}) {
        cb::SilentPrompter prompter;
        cb::SessionFlags flags;
        flags.interactive = interactive;
        cb::GameDocument doc(prompter, flags);
        for (const cb::VoltarisMove& move : game.moves) {
            click(doc, move.from);
            click(doc, move.to);
        }

        std::vector<cb::VoltarisMove> line;
        for (int e = 1; e <= doc.moveCount(); ++e)
            if (doc.moves().level(e) == 1) line.push_back({doc.moves().entry(e).from, doc.moves().entry(e).to});
        cb::VoltarisInformation info = game.information.value_or(cb::VoltarisInformation{});
        const std::string defaults(cb::voltaris::DefaultFileSize, '\0');
        const std::optional<std::string> written = cb::writeVoltarisGame(info, line, defaults);
        if (!written) std::abort();

        const cb::VoltarisGame back = cb::readVoltarisGame(*written);
        for (std::string* text : {&info.black, &info.white, &info.result, &info.date, &info.eventAndRound})
            *text = asWritten(*text);
        if (!back.complete() || !back.information || *back.information != info || back.moves != line) std::abort();
    }
    return 0;
}
