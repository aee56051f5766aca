// A text game, as any text file may hold it: the numbers read from the first 9 to 12 on, and
// every move entered on a game document as the text import enters it (both clicks, the
// move-made flag read after the second). Every move the reading gives has squares 1 to 32, and
// the document never holds more moves than were read.
#include "gamedocument.h"
#include "sessionflags.h"
#include "silentprompter.h"
#include "squares.h"
#include "textgame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const cb::TextGame game = cb::readTextGame(text);
    if (game.end == cb::TextGameEnd::NoStart && !game.moves.empty()) std::abort();
    if (!game.moves.empty() && (game.moves[0].from < 9 || game.moves[0].from > 12)) std::abort();

    cb::SilentPrompter prompter;
    cb::SessionFlags flags;
    flags.interactive = false;
    cb::GameDocument doc(prompter, flags);
    for (const cb::TextGameMove& move : game.moves) {
        if (move.from < 1 || move.from > 32 || move.to < 1 || move.to > 32) std::abort();
        flags.moveMade = 0;
        doc.clickBoardSquare(cb::indexFromStandard(move.from));
        doc.clickBoardSquare(cb::indexFromStandard(move.to));
        if (flags.moveMade == 0) break;
    }
    if (game.danglingFrom != 0) doc.clickBoardSquare(cb::indexFromStandard(game.danglingFrom));
    if (doc.moveCount() > static_cast<int>(game.moves.size())) std::abort();
    return 0;
}
