// The record text: its byte layout, the round trip through a stored game, the comments and
// markers attached by entry number, malformed records and the limits of the layout.
#include "gametestsupport.h"

#include "fen.h"
#include "positioncodes.h"
#include "recordtext.h"
#include "squares.h"

#include <gtest/gtest.h>

namespace cb::test {
namespace {

using Bytes = std::vector<int>;

// Builds a record from byte values. Each value from 0 to 255 becomes one char, zero bytes
// included, which a string literal passed as a C string would lose.
std::string bytes(const Bytes& values)
{
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

Bytes values(const std::string& text)
{
    Bytes out;
    // Goes through unsigned char because plain char may be signed; the byte 202 would otherwise
    // come out as -54.
    for (char c : text) out.push_back(static_cast<unsigned char>(c));
    return out;
}

// A move word, least significant byte first.
void word(std::string& out, int fromStandard, int toStandard, int level)
{
    // Five bits each for the two squares, counted from 0, and the level from bit 10 upwards. The
    // move 23-19 on level 3 gives 22 + 32 * 18 + 3072 = 3670, written as the bytes 86 and 14. The
    // word has room for levels above 31, which lets the tests write a level that the reader must
    // refuse.
    const int w = (fromStandard - 1) + 32 * (toStandard - 1) + 1024 * level;
    out += static_cast<char>(w & 0xFF);
    out += static_cast<char>(w >> 8);
}

// Writes the 13 bytes of a set-up start: the side to move, then three codes of four bytes each,
// lowest byte first. The codes are made unsigned before shifting, so the bytes of a negative code
// come out the same on every platform.
void header(std::string& out, int side, const Codes& codes)
{
    out += static_cast<char>(side);
    for (std::int32_t c : {codes.c1, codes.c2, codes.c3})
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>((static_cast<std::uint32_t>(c) >> shift) & 0xFF);
}

// Reports a bad FEN with EXPECT, since ASSERT cannot be used in a function that returns a value.
Position fen(const char* text)
{
    Position p;
    EXPECT_FALSE(parseFen(text, p)) << text;
    return p;
}

// The record of a game that is expected to fit the layout; an error is reported as a failure of
// the calling test.
std::string written(const GameDocument& doc)
{
    std::string out;
    EXPECT_FALSE(doc.recordText(out));
    return out;
}

// White to move with a man on 18 and a king on 30 against black men on 5 and 14.
constexpr const char* SetUpStart = "W:W18,K30:B5,14";

// ---------------------------------------------------------------------------------------------

TEST(RecordLayout, SmallGames)
{
    GameFixture f;
    // The standard start writes no header, so a game without moves is just its count byte.
    EXPECT_EQ(values(written(f.doc)), (Bytes{0}));

    ASSERT_TRUE(play(f.doc, "11-15")); // 10 + 32 * 14 + 1024 = 1482
    // 1482 is 5 * 256 + 202, and the count byte of 1 follows the moves.
    EXPECT_EQ(values(written(f.doc)), (Bytes{202, 5, 1}));

    ASSERT_TRUE(play(f.doc, "@0 9-14")); // an alternative: level 2, not counted
    // The alternative is 8 + 32 * 13 + 2 * 1024 = 2472, the bytes 168 and 9. It stands behind the
    // move it replaces, and the last byte stays 1 because it counts trunk moves only.
    EXPECT_EQ(values(written(f.doc)), (Bytes{202, 5, 168, 9, 1}));

    GameFixture s;
    ASSERT_FALSE(s.doc.setStartPosition(fen(SetUpStart)));
    std::string expected;
    header(expected, SideWhite, encode(fen(SetUpStart)).position);
    expected += '\0';
    EXPECT_EQ(written(s.doc), expected);
    // One byte for the side, twelve for the codes and one for the count of trunk moves.
    EXPECT_EQ(written(s.doc).size(), 14u);
}

struct RoundTripCase {
    const char* name;
    const char* start; // FEN of a set-up start, nullptr for the standard start
    const char* script;
};

class RoundTripTable : public testing::TestWithParam<RoundTripCase> {};

// Compares the game read back with the original and also writes it again: equal bytes show that
// nothing the record holds was lost or reordered. The reader leaves the game at its start,
// unmodified, wherever the original stood.
TEST_P(RoundTripTable, ReadBackGivesTheSameGame)
{
    const RoundTripCase& c = GetParam();
    GameFixture a;
    if (c.start) {
        ASSERT_FALSE(a.doc.setStartPosition(fen(c.start)));
    }
    ASSERT_TRUE(play(a.doc, c.script));
    const std::string record = written(a.doc);

    GameFixture b;
    ASSERT_FALSE(b.doc.readRecordText(record));
    EXPECT_EQ(listing(b.doc), listing(a.doc));
    EXPECT_EQ(b.doc.startSide(), a.doc.startSide());
    EXPECT_EQ(b.doc.startPosition(), a.doc.startPosition());
    EXPECT_EQ(b.doc.currentEntry(), 0);
    EXPECT_EQ(b.doc.board(), a.doc.startPosition().toBoard());
    // A record holds no codes for its moves, so reading has to compute them again for every entry.
    EXPECT_EQ(b.doc.codesAfterEntries(), a.doc.codesAfterEntries());
    EXPECT_EQ(written(b.doc), record);
    EXPECT_FALSE(b.doc.isModified());
    RecordParts parts;
    ASSERT_FALSE(parseRecordText(record, parts));
    // The count byte covers the trunk alone, so in the games with variations it is smaller than
    // the number of moves.
    EXPECT_EQ(parts.trunkCount, a.doc.moves().trunkCount());
}

// In the three-deep game "@6" goes to 26x17, so 10-14 replaces 9-13 on level 4. The set-up games
// put each side on move once, because the side is part of the header and decides which first move
// is legal.
INSTANTIATE_TEST_SUITE_P(
    Games, RoundTripTable,
    testing::Values(RoundTripCase{"standardNoMoves", nullptr, ""},
                    RoundTripCase{"setUpNoMoves", SetUpStart, ""},
                    RoundTripCase{"standardTrunk", nullptr, "11-15 23-19 8-11 22-17 9-13"},
                    // Levels 1 to 4: three variations, each nested in the one before.
                    RoundTripCase{"nestedThreeDeep", nullptr,
                                  "11-15 23-19 8-11 22-17 @1 22-18 15x22 25x18 @4 26x17 9-13 @6 10-14"},
                    RoundTripCase{"setUpWhiteToMoveWithVariations", SetUpStart,
                                  "18x9 5x14 30-26 14-18 @3 14-17 @2 30-25"},
                    RoundTripCase{"setUpBlackToMove", "B:W18,22:BK1,9", "9-13 22-17 13x22"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordRead, EmptyTextIsAGameWithoutMovesFromTheStandardStart)
{
    GameFixture f;
    // Starts from another position, so that reading the empty text has to put the standard start
    // back and cannot pass by leaving things alone.
    ASSERT_FALSE(f.doc.setStartPosition(fen(SetUpStart)));
    ASSERT_FALSE(f.doc.readRecordText(""));
    EXPECT_EQ(f.doc.moveCount(), 0);
    EXPECT_EQ(f.doc.startSide(), StandardStartSide);
    EXPECT_EQ(f.doc.board(), standardStartBoard());
    // A standard start keeps no start board of its own, which the Unused value on the first square
    // shows.
    EXPECT_EQ(f.doc.startBoard()[0], piece::Unused);
}

// Comments and markers come as two separate lists and are matched by number alone. The first row
// for 3 wins over the second, the rows for 0 and 42 have no entry and are passed over, and 6 and 8
// still get their texts afterwards.
TEST(RecordRead, CommentsAndMarkersAttachByEntryNumber)
{
    GameFixture a;
    ASSERT_TRUE(play(a.doc, "11-15 23-19 8-11 22-17 @1 22-18 15x22 25x18 @4 26x17"));
    const std::string record = written(a.doc);

    GameFixture b;
    // Rows in Number order as storage reads them; a duplicate number and numbers no entry has
    // must not keep the later rows from their entries.
    const std::vector<NumberedText> comments{{0, "before the game"}, {2, "the usual reply"},
                                             {3, "sharper"},         {3, "second row for 3"},
                                             {6, "forced"},          {42, "no such move"}};
    const std::vector<NumberedText> markers{{1, "!"}, {6, "?!"}, {8, "!!"}};
    ASSERT_FALSE(b.doc.readRecordText(record, comments, markers));
    EXPECT_EQ(listing(b.doc), "11-15!/1 23-19{the usual reply}/1 22-18{sharper}/2 15x22/2 25x18/2 "
                              "26x17?!{forced}/3 8-11/1 22-17!!/1");
    EXPECT_EQ(
        b.doc.moveText(),
        " 11-15! 23-19 {the usual reply} ( 22-18 {sharper} 15x22 25x18 [ 26x17?! {forced} ] ) 8-11 22-17!! ");
}

// A game that was read has no current move yet, so the entry is chosen by number. Entry 4 is 15x22
// inside the variation, and its path goes through 3, not through the trunk move 2.
TEST(RecordRead, EntryMarkPositionsAfterLoading)
{
    GameFixture a;
    ASSERT_TRUE(play(a.doc, "11-15 23-19 8-11 22-17 @1 22-18 15x22 25x18"));
    GameFixture b;
    ASSERT_FALSE(b.doc.readRecordText(written(a.doc)));
    EXPECT_TRUE(b.doc.positionAtEntry(4));
    EXPECT_EQ(b.doc.path(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(b.doc.position(), replayTo(a.doc, 4));
    EXPECT_FALSE(b.doc.positionAtEntry(9)); // a stale mark: the game stays where it was
    EXPECT_EQ(b.doc.currentEntry(), 4);
}

// ---------------------------------------------------------------------------------------------

std::string shuffleRecord(int moves, int levelOfLast = 1)
{
    // One king of each side steps out and back, so after four moves the start position returns.
    // Any number of moves can therefore be written and all of them are legal.
    const int cycle[4][2] = {{1, 6}, {32, 27}, {6, 1}, {27, 32}};
    std::string out;
    header(out, SideBlack, encode(fen("B:WK32:BK1")).position);
    for (int i = 0; i < moves; ++i)
        word(out, cycle[i % 4][0], cycle[i % 4][1], i + 1 == moves ? levelOfLast : 1);
    // Only the low byte of the number fits here: 499 moves leave 243.
    out += static_cast<char>(moves & 0xFF);
    return out;
}

// Builds a record from the standard start out of {from, to, level} rows. Without the count byte a
// single move leaves two bytes, one too few for a move and its count.
std::string standardRecord(std::initializer_list<std::array<int, 3>> moves, bool countByte = true)
{
    std::string out;
    for (const auto& m : moves) word(out, m[0], m[1], m[2]);
    // The count is fixed at 1 and not computed from the rows.
    if (countByte) out += '\x01';
    return out;
}

// Has no moves, only a start and a count of 0, so nothing but the start can be the reason for
// refusing it.
std::string badStart(const Codes& codes)
{
    std::string out;
    header(out, SideBlack, codes);
    out += '\0';
    return out;
}

struct MalformedCase {
    const char* name;
    std::string record;
    // Compared as a part of the message, so the wording around it may change without breaking the
    // table.
    const char* message; // a part of the error message
};

class MalformedTable : public testing::TestWithParam<MalformedCase> {};

// A malformed record is refused with a clear message; the game shown stays as it was.
TEST_P(MalformedTable, RefusedAndDocumentUnchanged)
{
    GameFixture f;
    ASSERT_TRUE(play(f.doc, "11-15 23-19 @1 22-18"));
    const std::string before = listing(f.doc);
    const Board board = f.doc.board();
    const auto error = f.doc.readRecordText(GetParam().record);
    // Stops here if there is no error, because the next lines dereference it.
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(GetParam().message), std::string::npos) << *error;
    EXPECT_EQ(f.doc.lastError(), *error);
    EXPECT_EQ(listing(f.doc), before);
    // The game stood on 22-18, the entry played last, and a refused record must not move it.
    EXPECT_EQ(f.doc.currentEntry(), 3);
    EXPECT_EQ(f.doc.board(), board);
    EXPECT_EQ(f.doc.startSide(), StandardStartSide);
}

// Thirteen black men, one bit each in 0x1FFF, against four white men. encode accepts the position
// although a side has at most twelve pieces, so the reader has to check the number itself.
Codes thirteenBlackMen()
{
    Position p;
    p.black = 0x1FFF;
    p.white = 0xF0000000u;
    return encode(p).position;
}

// A level may rise by at most one from move to move, and the start counts as level 1, which is why
// a first move on level 2 is refused. In the illegal alternative 23-19 stands on level 2 and so
// replaces 11-15: Black is to move there, and 23 holds a white man. The same two moves on level 1
// would be a normal opening.
INSTANTIATE_TEST_SUITE_P(
    Records, MalformedTable,
    testing::Values(
        MalformedCase{"headerCutShort", bytes({1, 0, 0, 0, 0, 0}), "start position is cut short"},
        MalformedCase{"headerWithoutCountByte", shuffleRecord(0).substr(0, 13),
                      "start position is cut short"},
        MalformedCase{"halfAMove", standardRecord({{11, 15, 1}}, false), "middle of a move"},
        MalformedCase{"moreThanTheListHolds", shuffleRecord(499), "499 moves"},
        MalformedCase{"levelJumpsByTwo", standardRecord({{11, 15, 1}, {23, 19, 3}}),
                      "level 3 after a move of level 1"},
        MalformedCase{"firstMoveNotOnTheTrunk", standardRecord({{11, 15, 2}}),
                      "level 2 after a move of level 1"},
        MalformedCase{"levelZero", standardRecord({{11, 15, 1}, {23, 19, 0}}),
                      "move 2 (23-19) has the level 0"},
        MalformedCase{"levelAboveTheRecordLimit", standardRecord({{11, 15, 32}}), "has the level 32"},
        MalformedCase{"illegalMove", standardRecord({{11, 15, 1}, {11, 15, 1}}),
                      "move 2 (11-15) is not legal"},
        MalformedCase{"illegalAlternative", standardRecord({{11, 15, 1}, {23, 19, 2}}),
                      "move 2 (23-19) is not legal"},
        MalformedCase{"startCodesNoPositionHas", badStart({7, 0, 0}),
                      "start position is not a valid position"},
        MalformedCase{"startWithoutPieces", badStart({0, 0, 0}), "start position is not a valid position"},
        MalformedCase{"startWithThirteenMen", badStart(thirteenBlackMen()),
                      "start position is not a valid position"}),
    [](const auto& info) { return std::string(info.param.name); });

// Cut-off and random records: reading never fails badly; a refused record leaves the game shown.
TEST(RecordRead, TruncatedAndRandomBytesNeverHarmTheDocument)
{
    GameFixture a;
    ASSERT_TRUE(play(a.doc, "11-15 23-19 8-11 22-17 @1 22-18 15x22 25x18 @4 26x17 9-13 @6 10-14"));
    std::vector<std::string> inputs;
    const std::string record = written(a.doc);
    // Takes every beginning of the record, from the empty text to the whole of its 21 bytes, so it
    // is cut at each byte once.
    for (std::size_t n = 0; n <= record.size(); ++n) inputs.push_back(record.substr(0, n));
    // A fixed seed gives the same strings in every run, so a failure can be repeated. The
    // arithmetic is unsigned and wraps around without undefined behaviour.
    std::uint32_t state = 12345;
    for (int i = 0; i < 500; ++i) {
        std::string junk;
        const int length = static_cast<int>(state % 40);
        for (int k = 0; k < length; ++k) {
            state = state * 1103515245u + 12345u;
            // Takes the top byte, because the low bits of such a generator repeat after a short
            // period.
            junk += static_cast<char>(state >> 24);
        }
        // Advances once more outside the inner loop. Without it a length of 0 would leave the
        // state as it is, and every later string would be empty too.
        state = state * 1103515245u + 12345u;
        inputs.push_back(junk);
    }
    for (const std::string& input : inputs) {
        GameFixture f;
        ASSERT_TRUE(play(f.doc, "11-15 23-19"));
        // Some inputs are valid records, so both outcomes are allowed. A refused one must leave
        // the two moves played and the place in them; an accepted one must give a game that can be
        // replayed to its last entry.
        if (f.doc.readRecordText(input)) {
            EXPECT_EQ(listing(f.doc), "11-15/1 23-19/1");
            EXPECT_EQ(f.doc.currentEntry(), 2);
        } else {
            f.doc.last();
            EXPECT_EQ(f.doc.position(), replayTo(f.doc, f.doc.moveCount()));
        }
    }
}

// The largest list allowed is accepted, and its last entry can be reached and replayed.
TEST(RecordRead, AFullListIsRead)
{
    GameFixture f;
    ASSERT_FALSE(f.doc.readRecordText(shuffleRecord(GameTree::MaxMoves)));
    EXPECT_EQ(f.doc.moveCount(), GameTree::MaxMoves);
    f.doc.last();
    EXPECT_EQ(f.doc.position(), replayTo(f.doc, GameTree::MaxMoves));
}

// ---------------------------------------------------------------------------------------------

// Nests a variation in the current line `levels` times: each time the line gets a move and the
// document steps back to play another move there, one level deeper.
void nest(GameDocument& doc, int levels)
{
    // Each round enters the first legal move, steps back and enters the second one, which becomes
    // an alternative to the first, one level deeper. The game then stands on that alternative, so
    // the next round nests inside it. Starting on the trunk, n rounds end on level n + 1.
    for (int i = 0; i < levels; ++i) {
        ASSERT_EQ(enterLegal(doc, 0), GameDocument::ClickResult::Moved) << "level " << i;
        doc.previous();
        ASSERT_EQ(enterLegal(doc, 1), GameDocument::ClickResult::Moved) << "level " << i;
    }
}

// Tries both limits from each side. The count of trunk moves is one byte, so 255 fits and 256 does
// not. One trunk move and 30 rounds of nesting reach level 31, which is written, and one more
// round reaches 32, which is refused.
TEST(RecordWrite, LimitsOfTheLayoutAreRefusedWithAMessage)
{
    const struct {
        const char* name;
        int trunk;
        int nesting;
        const char* message; // nullptr: the record is written
    } cases[] = {{"trunkOf255", 255, 0, nullptr},
                 {"trunkOf256", 256, 0, "main line has 256 moves"},
                 {"level31", 1, 30, nullptr},
                 {"level32", 1, 31, "nested 32 levels deep"}};
    for (const auto& c : cases) {
        GameFixture f;
        f.flags.interactive = false;
        ASSERT_FALSE(f.doc.setStartPosition(fen("B:WK23,K32:BK1,K10")));
        // The four moves bring the kings on 1 and 32 back to their squares, so the trunk can be
        // made as long as a case needs.
        const char* cycle[] = {"1-6", "32-27", "6-1", "27-32"};
        for (int i = 0; i < c.trunk; ++i)
            ASSERT_EQ(enter(f.doc, cycle[i % 4]), GameDocument::ClickResult::Moved);
        nest(f.doc, c.nesting);
        // A known text shows afterwards that a refused game leaves the caller's string alone.
        std::string out = "untouched";
        const auto error = f.doc.recordText(out);
        if (!c.message) {
            // The message is put together only if the check fails, which is exactly when there is
            // an error to dereference.
            EXPECT_FALSE(error) << c.name << ": " << *error;
            GameFixture back;
            EXPECT_FALSE(back.doc.readRecordText(out)) << c.name;
            EXPECT_EQ(listing(back.doc), listing(f.doc)) << c.name;
        } else {
            ASSERT_TRUE(error) << c.name;
            EXPECT_NE(error->find(c.message), std::string::npos) << *error;
            EXPECT_EQ(out, "untouched");
        }
    }
}

} // namespace
} // namespace cb::test
