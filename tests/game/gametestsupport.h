#pragma once

#include "gamedocument.h"
#include "scriptedprompter.h"
#include "sessionflags.h"

#include <string>
#include <string_view>
#include <vector>

namespace cb::test {

// A game document with a scripted prompter and its own session flags.
struct GameFixture {
    explicit GameFixture(GameDocument::Rebuild rebuild = GameDocument::Rebuild::OnDemand)
        : doc(prompter, flags, rebuild)
    {
    }

    ScriptedPrompter prompter;
    SessionFlags flags;
    GameDocument doc;
};

// Enters one move written "11-15" or "15x22" (standard numbers) as two board clicks and
// returns the result of the second click.
GameDocument::ClickResult enter(GameDocument& doc, std::string_view move);

// Runs a blank-separated script: moves ("11-15", "15x22"), each of which must be accepted
// (entered or followed); "@N" positions at entry N; "(" is OpenVariation and ")" CloseVariation,
// so "11-15 ( 9-14 ) 23-19" reads as a PDN move text does. Returns false and stops at the first
// refused move.
bool play(GameDocument& doc, std::string_view script);

// Enters the index-th legal move of the position on the board (engine order).
GameDocument::ClickResult enterLegal(GameDocument& doc, int index);

// The entries of the list as "text/level" items ("11-15/1 22-18/2"), the marker and comment
// appended to the text when present.
std::string listing(const GameDocument& doc);

// Plays the path to entry e from the start position with the rules engine, independently of
// the document's own positioning.
Position replayTo(const GameDocument& doc, int e);

} // namespace cb::test
