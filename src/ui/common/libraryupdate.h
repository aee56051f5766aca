#pragma once

namespace cb {

struct AppContext;

// Works out the openings of the open library's games that have none yet (a library made before
// the named openings, or games a program without them saved), under the busy pointer, with the
// status line counting the games done ("Working out the openings of the games: N of M...")
// and "Ready" at the end, letting the windows repaint between batches. Nothing is done when no
// game waits or the library cannot be written; a failure is shown under "Error!" (the games
// done so far keep their openings).
void bringLibraryUpToDate(AppContext& context);

} // namespace cb
