#pragma once

// The games the publish tests print and publish, stored in a fresh library through the real
// storage, and read back as a games list reads them.

#include "gamedocument.h"
#include "librarytest.h"
#include "storagetestsupport.h"

#include <cstdint>
#include <string>

namespace cb::test {

class PublishTest : public LibraryTest {
protected:
    void SetUp() override;

    // A long game of random moves with variations, comments (every fourth entry) and markers
    // (every seventh), its captures, multiple ones among them, and kings; players, event (with
    // characters that HTML escapes), site, date, round, result and notes.
    std::int64_t m_random = 0;
    // A game from a set-up position with White to move and a king each side.
    std::int64_t m_setUp = 0;
    // 11-15 ( 9-14 22-17 ) 23-19 8-11 22-17, "!" and a comment of HTML-like text on 23-19; no
    // information at all.
    std::int64_t m_short = 0;
    static constexpr const char* ShortComment = "A <b>bold</b> & 'quoted' idea";
    static constexpr const char* Event = "Club <Open> & \"Final\"";

    // The stored game read back into a document of its own, at entry (the end of its main line
    // when negative).
    GameDocument& load(std::int64_t number, int entry = -1);

    Documents m_docs{false};
};

// The first entry of the main line and its variations whose position passes test, from entry
// `from` on; -1 when none does.
template <typename Test> int firstEntry(const GameDocument& doc, Test test, int from = 1)
{
    for (int e = from; e <= doc.moveCount(); ++e)
        if (test(e)) return e;
    return -1;
}

} // namespace cb::test
