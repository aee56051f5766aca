/*
 * Checks the move generator and the position model, by fixed examples and by general rules. Table
 * cases give a position as FEN; generateMoves fills a MoveList, which describe turns into text so
 * that whole lists can be compared. playMove gets only a from and a to square and must either play
 * a legal move or leave the position as it was. Random positions then tie the parts together:
 * makeMove and playMove have to agree, and board forms and colour reversal have to lead back to
 * the same position.
 */
#include "movegen.h"

#include "fen.h"
#include "testpositions.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace cb {
namespace {

using test::fromFen;

// "11-15" for a step, "10x17x26" (every landing square) for a capture.
std::string describe(const Move& m)
{
    // The two ends name a step fully. Captures need their landings, since 10x17x26 and 10x19x26
    // share both ends.
    if (!m.isCapture()) return std::to_string(m.from) + "-" + std::to_string(m.to);
    std::string text = std::to_string(m.from);
    for (int i = 0; i < m.landingCount; ++i)
        text += "x" + std::to_string(m.landings[static_cast<std::size_t>(i)]);
    return text;
}

// Keeps the generator's order, so comparing the result with a list checks order and duplicates as
// well as content.
std::vector<std::string> movesOf(const Position& p)
{
    MoveList list;
    generateMoves(p, list);
    std::vector<std::string> texts;
    for (const Move& m : list) texts.push_back(describe(m));
    return texts;
}

struct MovesCase {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* fen;
    std::vector<std::string> moves; // in the order generated
};

class LegalMoves : public testing::TestWithParam<MovesCase> {};

TEST_P(LegalMoves, AreExactlyThese)
{
    EXPECT_EQ(movesOf(fromFen(GetParam().fen)), GetParam().moves);
}

// A capture must be finished but need not be the longest: Black may take two men by 10x17x26 or
// one by 12x19. A man that reaches the last row ends its move there: 22x31 leaves 27 standing,
// although a king on 31 could jump it to 24. A king's start square counts as empty during its
// capture, so it can land there and even jump on, as in 10x17x26x19x10x1.
INSTANTIATE_TEST_SUITE_P(
    Positions, LegalMoves,
    testing::Values(
        MovesCase{"start", "B:W21-32:B1-12", {"9-13", "9-14", "10-14", "10-15", "11-15", "11-16", "12-16"}},
        MovesCase{"white_replies",
                  "W:W21-32:B1-10,12,15",
                  {"21-17", "22-17", "22-18", "23-18", "23-19", "24-19", "24-20"}},
        MovesCase{"capture_is_compulsory", "B:W14:B1,10", {"10x17"}},
        MovesCase{"any_capture_may_be_chosen", "B:W14,16,22:B10,12", {"10x17x26", "12x19"}},
        MovesCase{"two_paths_to_one_square", "B:W14,15,22,23:B10", {"10x17x26", "10x19x26"}},
        MovesCase{"man_crowned_by_a_capture_stops", "B:W26,27:B22", {"22x31"}},
        MovesCase{"king_captures_backwards", "B:W14:BK17", {"17x10"}},
        MovesCase{"man_never_captures_backwards", "B:W14:B17", {"17-21", "17-22"}},
        MovesCase{"white_man_captures_toward_rank_1", "W:W18:B14,22", {"18x9"}},
        MovesCase{
            "king_ring_capture_back_to_its_square", "W:WK6:B9,10,17,18", {"6x13x22x15x6", "6x15x22x13x6"}},
        MovesCase{"king_steps_every_way", "B:W1:BK18", {"18-14", "18-15", "18-22", "18-23"}},
        MovesCase{"edge_man_has_one_step", "B:W32:B12", {"12-16"}},
        MovesCase{"jump_needs_an_empty_landing", "B:W14,17:B10", {"10-15"}},
        MovesCase{"no_jump_over_own_piece", "B:W20:B10,14", {"10-15", "14-17", "14-18"}},
        MovesCase{"black_man_on_crowning_row_is_stuck", "B:W5:B10,30", {"10-14", "10-15"}},
        MovesCase{"white_men_on_crowning_row_are_stuck", "W:W1,2:B30", {}},
        MovesCase{"nothing_to_move", "B:W1:B", {}},
        MovesCase{"king_ring_capture_as_black", "B:W14,15,22,23:BK10", {"10x17x26x19x10", "10x19x26x17x10"}},
        MovesCase{"king_capture_goes_on_past_its_start",
                  "B:W6,14,15,22,23:BK10",
                  {"10x1", "10x17x26x19x10x1", "10x19x26x17x10x1"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlayCase {
    const char* name;
    const char* fen;
    // Plain ints, so that the table can hold squares off the board such as 0, 33 and -5.
    int from;
    int to;
    const char* after; // nullptr: refused
};

class PlayMove : public testing::TestWithParam<PlayCase> {};

TEST_P(PlayMove, PlaysOrRefuses)
{
    const PlayCase& c = GetParam();
    const Position before = fromFen(c.fen);
    // The move is tried on a copy, which leaves the original to compare with after a refusal.
    Position p = before;
    const bool played = playMove(p, c.from, c.to);
    if (c.after == nullptr) {
        EXPECT_FALSE(played);
        EXPECT_EQ(p, before) << "a refused move changes nothing";
    } else {
        EXPECT_TRUE(played);
        EXPECT_EQ(toFen(p), c.after);
    }
}

// A capture is named by its first and last squares. With white men on 14, 16 and 22, 10 to 26 is
// legal but 10 to 17 is refused, because the jump over 22 is still due. Where two paths share both
// ends, the first generated is played: 10 to 26 by way of 17 takes 14 and 22 and leaves 15 and 23.
INSTANTIATE_TEST_SUITE_P(
    Moves, PlayMove,
    testing::Values(PlayCase{"step", "B:W21-32:B1-12", 11, 15,
                             "W:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12,15"},
                    PlayCase{"complete_double_capture", "B:W14,16,22:B10,12", 10, 26, "W:W16:B12,26"},
                    PlayCase{"first_landing_of_a_double_capture", "B:W14,16,22:B10,12", 10, 17, nullptr},
                    PlayCase{"step_while_a_capture_is_due", "B:W14:B1,10", 1, 5, nullptr},
                    PlayCase{"capture_by_the_other_piece_is_free", "B:W14,16,22:B10,12", 12, 19,
                             "W:W14,22:B10,19"},
                    PlayCase{"opponents_piece", "B:W21-32:B1-12", 21, 17, nullptr},
                    PlayCase{"from_an_empty_square", "B:W21-32:B1-12", 13, 17, nullptr},
                    PlayCase{"onto_an_occupied_square", "B:W21-32:B1-12", 7, 11, nullptr},
                    PlayCase{"two_squares_without_a_capture", "B:W21-32:B1-12", 9, 18, nullptr},
                    PlayCase{"man_backwards", "B:W32:B14", 14, 10, nullptr},
                    PlayCase{"square_zero", "B:W21-32:B1-12", 0, 13, nullptr},
                    PlayCase{"square_33", "B:W21-32:B1-12", 9, 33, nullptr},
                    PlayCase{"negative_square", "B:W21-32:B1-12", -5, 13, nullptr},
                    PlayCase{"crowned_by_a_step", "B:W1:B26", 26, 30, "W:W1:BK30"},
                    PlayCase{"crowned_by_a_capture", "B:W26,27:B22", 22, 31, "W:W27:BK31"},
                    PlayCase{"no_capture_on_after_crowning", "B:W26,27:B22", 22, 24, nullptr},
                    PlayCase{"white_crowned", "W:W5:B30", 5, 1, "B:WK1:B30"},
                    PlayCase{"king_ring_capture", "W:WK6:B9,10,17,18", 6, 6, "B:WK6:B"},
                    PlayCase{"first_found_of_two_paths", "B:W14,15,22,23:B10", 10, 26, "W:W15,23:B26"},
                    PlayCase{"king_steps_backwards", "W:WK18:B1", 18, 22, "B:WK22:B1"},
                    PlayCase{"stuck_man_on_crowning_row", "B:W5:B10,30", 30, 26, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks over many random positions what every legal move list must satisfy.
TEST(MoveGeneration, RandomPositionsKeepTheRules)
{
    for (const Position& p : test::randomLegalPositions(3000, 7)) {
        // Prints the position with any failure below; a random one cannot be read from the source.
        SCOPED_TRACE(toFen(p));
        MoveList list;
        generateMoves(p, list);
        // Sets of squares as bit masks, with square n at bit n - 1.
        const std::uint32_t own = p.side == SideBlack ? p.black : p.white;
        const std::uint32_t opp = p.side == SideBlack ? p.white : p.black;
        // The first move sets the kind for the whole list. The size is tested first because a side
        // may have no move at all.
        const bool captures = list.size > 0 && list.moves[0].isCapture();
        for (const Move& m : list) {
            SCOPED_TRACE(describe(m));
            ASSERT_EQ(m.isCapture(), captures) << "captures and steps are never offered together";
            ASSERT_NE(own & (1u << (m.from - 1)), 0u);
            ASSERT_EQ(m.captured & ~opp, 0u) << "only the opponent's pieces are taken";
            // One piece is taken per landing; a piece jumped twice would leave fewer bits than
            // landings. For a step both must be zero.
            ASSERT_EQ(std::popcount(m.captured), m.landingCount);
            // A step has no landings, so the index of the last one would be -1.
            if (captures) {
                ASSERT_EQ(m.landings[static_cast<std::size_t>(m.landingCount - 1)], m.to);
            }

            Position made = p;
            makeMove(made, m);
            // The opponent loses exactly the captured pieces, and the mover keeps its count even
            // when a man is crowned. No square may hold both colours, and no king bit may outlive
            // its piece.
            EXPECT_EQ(made.side, 1 - p.side);
            EXPECT_EQ(made.pieceCount(1 - p.side), p.pieceCount(1 - p.side) - std::popcount(m.captured));
            EXPECT_EQ(made.pieceCount(p.side), p.pieceCount(p.side));
            EXPECT_EQ(made.black & made.white, 0u);
            EXPECT_EQ(made.kings & ~(made.black | made.white), 0u);

            Position played = p;
            ASSERT_TRUE(playMove(played, m.from, m.to));
            int sameSquares = 0;
            for (const Move& other : list) sameSquares += other.from == m.from && other.to == m.to;
            // playMove sees only the two ends and may pick another path than m, which can take
            // other pieces. The results are comparable only when m is the single move between its
            // squares.
            if (sameSquares == 1) {
                EXPECT_EQ(played, made);
            }
        }
    }
}

TEST(PositionModel, BoardAndLibraryBoardRoundTrip)
{
    for (const Position& p : test::randomLegalPositions(500, 11)) {
        // A board holds the pieces but not whose turn it is, so the side is passed back
        // separately.
        EXPECT_EQ(Position::fromBoard(p.toBoard(), p.side), p);
        LibraryBoard library;
        library.fill(piece::Unused);
        p.writeLibraryBoard(library);
        EXPECT_EQ(Position::fromLibraryBoard(library, p.side), p);
        EXPECT_EQ(p.colourReversed().colourReversed(), p);
        EXPECT_EQ(p.colourReversed().pieceCount(SideBlack), p.pieceCount(SideWhite));
    }
}

TEST(PositionModel, ColourReversalTurnsTheBoardHalfRound)
{
    // Square n goes to 33 - n and its piece changes colour: the white king on 30 becomes a black
    // king on 3, the black man on 1 a white man on 32. The side to move changes as well.
    const Position p = fromFen("B:WK30,22:B1,K12");
    EXPECT_EQ(toFen(p.colourReversed()), "W:WK21,32:BK3,11");
    EXPECT_EQ(p.at(1), piece::BlackMan);
    EXPECT_EQ(p.at(12), piece::BlackKing);
    EXPECT_EQ(p.at(22), piece::WhiteMan);
    EXPECT_EQ(p.at(30), piece::WhiteKing);
    EXPECT_EQ(p.at(2), piece::Empty);
}

TEST(PositionModel, StandardStartMatchesTheStartBoard)
{
    EXPECT_EQ(Position::standardStart(), fromFen("B:W21-32:B1-12"));
    EXPECT_EQ(Position::standardStart().toBoard(),
              Position::fromBoard(Position::standardStart().toBoard(), 0).toBoard());
}

} // namespace
} // namespace cb
