#include "fen.h"
#include "pdnimport.h"
#include "pdnreplaysink.h"
#include "recordingprogress.h"

#include "rowname.h"

#include <gtest/gtest.h>

namespace cb {
namespace {

using test::RecordingProgress;

struct ReplayCase {
    const char* name;
    std::string pdn;
    std::string error;    // empty when the game replays legally
    std::string finalFen; // where the main line ends, when it does
};

void PrintTo(const ReplayCase& row, std::ostream* out)
{
    *out << row.name;
}

class PdnReplay : public ::testing::TestWithParam<ReplayCase> {};

// Each variation is played from the position before the move it replaces, and the main line
// goes on where it stood.
TEST_P(PdnReplay, PlaysVariationsFromThePositionTheyBranchFrom)
{
    const ReplayCase& c = GetParam();
    PdnReplaySink sink;
    RecordingProgress progress;
    PdnImport(sink, progress).run(c.pdn);
    EXPECT_EQ(progress.errorLog(), c.error);
    if (!c.finalFen.empty()) {
        EXPECT_EQ(toFen(sink.position()), c.finalFen);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Replay, PdnReplay, ::testing::Values(
    ReplayCase{"NestedAlternativesToTheFirstMove",
        "[Result \"*\"] 1. 11-15 ( 1. 9-14 ( 1. 10-14 24-19 ) 22-17 ) 23-19 2. 8-11 *", "",
        "W:W19,21,22,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,9,10,11,12,15"},
    ReplayCase{"AlternativeToAWhiteMove",
        "[Result \"*\"] 1. 11-15 23-19 ( 22-18 15x22 25x18 ) 2. 8-11 *", "",
        "W:W19,21,22,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,9,10,11,12,15"},
    ReplayCase{"VariationPlaysForTheSideOfTheMoveItReplaces",
        "[Result \"*\"] 1. 11-15 ( 23-19 ) *", "Illegal move (23-19) in line 1 (game #1)", ""},
    ReplayCase{"MainLineGoesOnAfterTheVariation",
        "[Result \"*\"] 1. 11-15 ( 9-14 ) 9-14 *", "Illegal move (9-14) in line 1 (game #1)", ""},
    ReplayCase{"SetUpPositionWithWhiteToMove",
        "[FEN \"W:W32,27,24:B20,15\"][Result \"0-1\"] 1... 27-23 ( 32-28 ) 2. 20x27 23-18 0-1", "",
        "B:W18,32:B15,27"}
), test::RowName{});
// clang-format on

} // namespace
} // namespace cb
