/*
 * Builds games in memory, exports them and compares the whole text, blanks and line ends included,
 * with the expected one. Most tests start from resultOnly or fullInformation, add moves with mv, a
 * start position or a current board, and call exportGameText with option flags and a font that
 * supplies the glyphs of diagrams. Where an export holds a diagram, the expected part comes from
 * BoardString itself, whose output is compared with literals further down; a changed glyph layout
 * therefore shows up there and not in the move tests. The remaining tests cover move texts, tag
 * values, font settings and number settings.
 */
#include "boardstring.h"
#include "checkerfont.h"
#include "datenumber.h"
#include "exportgametext.h"
#include "fen.h"
#include "settingnumber.h"
#include "squares.h"

#include "rowname.h"

#include <gtest/gtest.h>

#include <map>

namespace cb {
namespace {

// A diagram of 8 lines of 8 glyphs keeps the expected export texts short.
CheckerFont plainFont()
{
    // With both switches off a square is one glyph and the board has no frame. The default font
    // adds a line above and below, a glyph at either side and number glyphs on the playing
    // squares.
    CheckerFont font;
    font.applyBorder = false;
    font.applyNotation = false;
    return font;
}

Board emptyBoard()
{
    Board board = standardStartBoard();
    // Cells marked Unused keep their code and the others are emptied, so the layout of the board
    // array is taken from the standard board and need not be known here.
    for (PieceCode& code : board)
        if (code != piece::Unused) code = piece::Empty;
    return board;
}

Position positionFromFen(const std::string& fen)
{
    Position position;
    // parseFen returns an error on failure and nothing on success. A googletest ASSERT cannot
    // stand in a function that returns a value, so after a failure the test goes on with whatever
    // position then holds.
    EXPECT_FALSE(parseFen(fen, position).has_value()) << fen;
    return position;
}

ExportMove mv(std::string text, int level = 1, std::string marker = "", std::string comment = "",
              bool current = false)
{
    // The fields of ExportMove come in another order than the parameters: marker and comment stand
    // before level. Level 1 is the main line, 2 an alternative to it, 3 an alternative within that
    // one.
    return {std::move(text), std::move(marker), std::move(comment), level, current};
}

GameExportInput resultOnly(const std::string& result)
{
    GameExportInput game;
    // Both results get the same text. The informal style writes result and the PDN style
    // fundamentalResult, so a test that needs them to differ changes one after this call.
    game.result = result;
    game.fundamentalResult = result;
    return game;
}

// The flags are, in order, PDN style, the diagram of the current position, and move numbers.
const GameExportOptions PdnWithNumbers{true, false, true};

// ---- the moves --------------------------------------------------------------------------------

struct MovesCase {
    const char* name;
    // The list is flat and level alone marks the variations. A step to a deeper level opens an
    // alternative to the move just before it, so it takes that move's number: 11-15 followed by
    // 9-14 at level 2 gives "1. 11-15 ( 1. 9-14". An alternative to White's move 23-19 gets no
    // number, and the next Black move inside or after it gets "2.". Returning to a lower level
    // closes as many parentheses as levels were left.
    std::vector<ExportMove> moves;
    std::string fen;      // set-up start, empty for the standard start
    std::string expected; // the text after the header's empty line and any start diagram
};

// googletest finds this function by argument-dependent lookup and prints the row's name in
// messages. It has to stay in the namespace of the row type, or the lookup misses it.
void PrintTo(const MovesCase& row, std::ostream* out)
{
    *out << row.name;
}

// Instantiated tests run under the suite name "Export/ExportMoves", so the plain TESTs below can
// share the name ExportMoves without a clash of fixtures.
class ExportMoves : public ::testing::TestWithParam<MovesCase> {};

TEST_P(ExportMoves, NumbersVariationsMarkersAndComments)
{
    const MovesCase& c = GetParam();
    GameExportInput game = resultOnly("1-0");
    game.moves = c.moves;
    // Without a FEN the start stays unset, and the export then writes neither set-up tags nor a
    // start diagram.
    if (!c.fen.empty()) game.start = positionFromFen(c.fen);
    const CheckerFont font = plainFont();
    std::string prefix = "[Result \"1-0\"]\r\n";
    if (game.start) {
        // The start diagram stands in braces, so that in PDN it reads as a comment. It is expected
        // although PdnWithNumbers switches the board off: that flag governs the diagram of the
        // current position, not this one. The FEN tag is compared with toFen's own form, which may
        // be spelled differently from the row's text.
        prefix += "[SetUp \"1\"]\r\n[FEN \"" + toFen(*game.start) + "\"]\r\n\r\n{\r\n" +
                  BoardString(game.start->toBoard(), font) + "}\r\n";
    } else {
        prefix += "\r\n";
    }
    EXPECT_EQ(exportGameText(game, PdnWithNumbers, font), prefix + c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Export, ExportMoves, ::testing::Values(
    MovesCase{"TwoPlies", {mv("11-15"), mv("23-19")}, "", "1. 11-15 23-19 1-0\r\n"},
    MovesCase{"AlternativeToBlacksFirstMove",
        {mv("11-15"), mv("9-14", 2), mv("22-17", 2), mv("23-19")}, "",
        "1. 11-15 ( 1. 9-14 22-17 ) 23-19 1-0\r\n"},
    MovesCase{"AlternativeToAWhitePlyHasNoNumber",
        {mv("11-15"), mv("23-19"), mv("22-18", 2), mv("9-14")}, "",
        "1. 11-15 23-19 ( 22-18 ) 2. 9-14 1-0\r\n"},
    MovesCase{"NestedAlternativesCloseTogether",
        {mv("11-15"), mv("9-14", 2), mv("10-14", 3), mv("24-19", 3), mv("22-17")}, "",
        "1. 11-15 ( 1. 9-14 ( 1. 10-14 24-19 ) ) 22-17 1-0\r\n"},
    MovesCase{"OpenVariationsCloseAtTheEnd",
        {mv("11-15"), mv("23-19"), mv("22-18", 2), mv("9-14", 2), mv("10-14", 3)}, "",
        "1. 11-15 23-19 ( 22-18 2. 9-14 ( 2. 10-14 ) ) 1-0\r\n"},
    MovesCase{"MarkerAndComment",
        {mv("11-15", 1, "!", "the book move"), mv("23-19", 1, "?!")}, "",
        "1. 11-15! {the book move} 23-19?! 1-0\r\n"},
    MovesCase{"WhiteMovesFirst",
        {mv("27-23"), mv("20x27"), mv("23-18"), mv("27-31")}, "W:W32,27:B20,15",
        "1... 27-23 2. 20x27 23-18 3. 27-31 1-0\r\n"},
    MovesCase{"BlackFirstFromASetUp",
        {mv("15-18"), mv("27-23")}, "B:W32,27:B20,15",
        "1. 15-18 27-23 1-0\r\n"}
), test::RowName{});
// clang-format on

TEST(ExportMoves, WithoutNumbersEveryMoveIsFollowedByOneBlank)
{
    GameExportInput game = resultOnly("0-1");
    game.moves = {mv("11-15"), mv("9-14", 2), mv("23-19")};
    EXPECT_EQ(exportGameText(game, {true, false, false}, plainFont()),
              "[Result \"0-1\"]\r\n\r\n11-15 ( 9-14 ) 23-19 0-1\r\n");
}

// In PDN style the diagram's lines are escape lines, which a reader passes over.
std::string escapeLines(const std::string& diagram)
{
    std::string out = "%";
    for (std::size_t i = 0; i < diagram.size(); ++i) {
        out += diagram[i];
        // The last line end gets no "%" after it, or the diagram would be followed by a stray
        // escape sign: "ab\r\ncd\r\n" becomes "%ab\r\n%cd\r\n".
        if (diagram[i] == '\n' && i + 1 < diagram.size()) out += '%';
    }
    return out;
}

TEST(ExportMoves, CurrentPositionDiagramFollowsTheCurrentMove)
{
    const CheckerFont font = plainFont();
    GameExportInput game = resultOnly("1-0");
    game.currentBoard = standardStartBoard();
    const std::string diagram = escapeLines(BoardString(game.currentBoard, font));
    const GameExportOptions withBoard{true, true, true};

    // The diagram interrupts the move text: the line breaks after the current move and its blank,
    // and White's 23-19 goes on below without a repeated number.
    game.moves = {mv("11-15", 1, "", "", true), mv("23-19")};
    EXPECT_EQ(exportGameText(game, withBoard, font),
              "[Result \"1-0\"]\r\n\r\n1. 11-15 \r\n" + diagram + "23-19 1-0\r\n");

    // When the current move is the last one, the result is written first and the diagram comes
    // after it.
    game.moves = {mv("11-15"), mv("23-19", 1, "", "", true)};
    EXPECT_EQ(exportGameText(game, withBoard, font),
              "[Result \"1-0\"]\r\n\r\n1. 11-15 23-19 1-0\r\n" + diagram);

    // The board and the current move are still set here; with the second flag off they leave no
    // trace in the text.
    EXPECT_EQ(exportGameText(game, PdnWithNumbers, font), "[Result \"1-0\"]\r\n\r\n1. 11-15 23-19 1-0\r\n");
}

// ---- the header -------------------------------------------------------------------------------

GameExportInput fullInformation()
{
    GameExportInput game;
    game.event = "Open";
    game.round = "3";
    game.date = dateNumber(1995, 3, 12);
    game.blackName = "Jones,A";
    game.whiteName = "Smith";
    game.blackSpecified = game.whiteSpecified = true;
    // The two results differ on purpose, which shows which style writes which. Black moves first
    // in this game, so "1-0" is a win for Black.
    game.result = "Black wins";
    game.fundamentalResult = "1-0";
    game.notes = "Played in the snow";
    return game;
}

TEST(ExportHeader, PdnStyleWritesTagPairsInOrder)
{
    // The notes have no tag, so they are absent here. With no moves the result token alone forms
    // the move text.
    EXPECT_EQ(exportGameText(fullInformation(), {true, false, false}, plainFont()),
              "[Event \"Open\"]\r\n[Date \"1995.03.12\"]\r\n[Round \"3\"]\r\n[Black \"Jones,A\"]\r\n"
              "[White \"Smith\"]\r\n[Result \"1-0\"]\r\n\r\n1-0\r\n");
}

TEST(ExportHeader, InformalStyleWritesLabelledLines)
{
    EXPECT_EQ(exportGameText(fullInformation(), {false, false, false}, plainFont()),
              "Event:Open\r\nDate:12 March 1995\r\nRound/Game:3\r\nBlack:Jones,A\r\nWhite:Smith\r\n"
              "Result:Black wins\r\nNotes:Played in the snow\r\n\r\n");
}

TEST(ExportHeader, NotSpecifiedPlayer)
{
    GameExportInput game = resultOnly("1-0");
    // blackSpecified stays unset. The PDN style then leaves the Black tag out, while the informal
    // style writes the name as it stands.
    game.blackName = "Not Specified";
    game.whiteName = "Smith";
    game.whiteSpecified = true;
    EXPECT_EQ(exportGameText(game, {true, false, false}, plainFont()),
              "[White \"Smith\"]\r\n[Result \"1-0\"]\r\n\r\n1-0\r\n");
    EXPECT_EQ(exportGameText(game, {false, false, false}, plainFont()),
              "Black:Not Specified\r\nWhite:Smith\r\nResult:1-0\r\n\r\n");
}

TEST(ExportHeader, DateForms)
{
    struct Row {
        std::int32_t date;
        const char* pdn;
        const char* informal;
    };
    for (const Row& row : {Row{dateNumber(1995, 3, 12), "1995.03.12", "12 March 1995"},
                           Row{dateNumber(1995, 0, 0), "1995.??.??", "1995"},
                           Row{dateNumber(1995, 3, 0), "1995.03.??", "March 1995"}}) {
        // An empty result leaves out the informal Result line, so the date is the whole header.
        // The PDN style takes its tag and final token from fundamentalResult and is not affected.
        GameExportInput game = resultOnly("");
        game.date = row.date;
        game.fundamentalResult = "*";
        EXPECT_EQ(exportGameText(game, {true, false, false}, plainFont()),
                  std::string("[Date \"") + row.pdn + "\"]\r\n[Result \"*\"]\r\n\r\n*\r\n");
        EXPECT_EQ(exportGameText(game, {false, false, false}, plainFont()),
                  std::string("Date:") + row.informal + "\r\n\r\n");
    }
}

TEST(ExportHeader, InformalWithoutInformationStartsWithTheMoves)
{
    GameExportInput game;
    // An event of blanks counts as none. As no header line is left, the empty line that would
    // close the header goes too, and with no result the blank after the last move ends the line.
    game.event = "  ";
    game.moves = {mv("11-15"), mv("23-19")};
    EXPECT_EQ(exportGameText(game, {false, false, true}, plainFont()), "1. 11-15 23-19 \r\n");
}

// Informally a game without moves has no result after the moves; in PDN style the result token
// still ends the game, so that it reads again.
TEST(ExportHeader, GameWithoutMoves)
{
    GameExportInput game = resultOnly("*");
    game.event = "Open";
    EXPECT_EQ(exportGameText(game, {true, false, true}, plainFont()),
              "[Event \"Open\"]\r\n[Result \"*\"]\r\n\r\n*\r\n");

    // Informally the start diagram is written bare, without the braces that PDN needs around it.
    game.start = positionFromFen("W:W32,27:B20,15");
    const std::string diagram = BoardString(game.start->toBoard(), plainFont());
    EXPECT_EQ(exportGameText(game, {false, false, true}, plainFont()),
              "Event:Open\r\nResult:*\r\n\r\n" + diagram);
}

// ---- what reads back as written ---------------------------------------------------------------

TEST(ExportPdn, SiteTagAndEscapedValues)
{
    GameExportInput game = fullInformation();
    game.site = "Glasgow";
    // The value ends in a backslash, the awkward case: written as it is, it would escape the
    // closing quote of the tag. Each quote and each backslash gets a backslash before it.
    game.event = "The \"Open\" C:\\";
    EXPECT_EQ(exportGameText(game, {true, false, false}, plainFont()),
              "[Event \"The \\\"Open\\\" C:\\\\\"]\r\n[Site \"Glasgow\"]\r\n[Date \"1995.03.12\"]\r\n[Round \"3\"]\r\n"
              "[Black \"Jones,A\"]\r\n[White \"Smith\"]\r\n[Result \"1-0\"]\r\n\r\n1-0\r\n");
    // The informal style has no line for the site.
    EXPECT_EQ(exportGameText(game, {false, false, false}, plainFont()).find("Glasgow"), std::string::npos);
}

TEST(ExportPdn, CommentsReadBackAsWritten)
{
    struct Row {
        const char* comment;
        const char* written;
    };
    // A brace comment ends at the first "}", so a comment holding one is written with ";" instead,
    // one such line for each of its own lines. "x}\r\ry " splits into "x}", an empty line and "y
    // ", and the empty one still needs its ";" to survive reading. A ";" comment runs to the end
    // of the line, so the result has to start a new one.
    for (const Row& row : {Row{"plain", "11-15 {plain} 1-0\r\n"},
                           Row{"two\rlines", "11-15 {two\r\nlines} 1-0\r\n"},
                           Row{"a } closes", "11-15 ;a } closes\r\n1-0\r\n"},
                           Row{"x}\r\ry ", "11-15 ;x}\r\n;\r\n;y \r\n1-0\r\n"}}) {
        GameExportInput game = resultOnly("1-0");
        game.moves = {mv("11-15", 1, "", row.comment)};
        EXPECT_EQ(exportGameText(game, {true, false, false}, plainFont()),
                  std::string("[Result \"1-0\"]\r\n\r\n") + row.written)
            << row.comment;
    }
}

// The standard form: move numbers and PDN style whatever the options, no diagrams, lines of at
// most 80 characters that never end in a blank nor part a move number from its move, a comment
// too long for a line on a line of its own.
TEST(ExportPdn, StandardFormWrapsAtEightyCharacters)
{
    GameExportInput game = resultOnly("1-0");
    game.start = positionFromFen("B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12");
    game.currentBoard = standardStartBoard();
    // Twenty plies make ten numbered pairs. The long comment goes on White's second move, which is
    // also the current one, so the board would follow it if the standard form allowed diagrams.
    for (int i = 0; i < 20; ++i) game.moves.push_back(mv(i % 2 == 0 ? "11-15" : "23-19"));
    game.moves[3].comment = std::string(90, 'c');
    game.moves[3].current = true;
    GameExportOptions options;
    options.includeBoard = true;
    options.standardForm = true;
    const std::string text = exportGameText(game, options, plainFont());
    EXPECT_EQ(text.find('%'), std::string::npos);
    EXPECT_EQ(text.find("\r\n{\r\n"), std::string::npos);
    // Adding 4 skips the header's empty line. Five pairs such as "3. 11-15 23-19" take 5 * 14 + 4
    // = 74 characters. The number "8." would still fit, but with its move the line would reach 83,
    // so both go to the next line.
    EXPECT_EQ(text.substr(text.find("\r\n\r\n") + 4),
              "1. 11-15 23-19 2. 11-15 23-19\r\n{" + std::string(90, 'c') +
                  "}\r\n3. 11-15 23-19 4. 11-15 23-19 5. 11-15 23-19 6. 11-15 23-19 7. 11-15 23-19\r\n"
                  "8. 11-15 23-19 9. 11-15 23-19 10. 11-15 23-19 1-0\r\n");
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        // The line of the comment is recognised by its letter c, which no other line contains.
        // With its braces it has 92 characters and is exempt from the limit, though not from the
        // check for a final blank.
        if (line.find('c') == std::string::npos) {
            EXPECT_LE(line.size(), 80u) << line;
        }
        if (!line.empty()) {
            EXPECT_NE(line.back(), ' ') << line;
        }
    }
}

TEST(ExportPdn, MoveTextsFoundWithTheRules)
{
    struct Row {
        const char* fen;
        int from;
        int to;
        const char* text;
    };
    // Only the first and last squares are given; the squares between come from the rules. From 26
    // the man takes 22, 14 and 6, landing on 17, 10 and 1, hence "26x17x10x1". A single capture
    // names just its two squares.
    for (const Row& row : {Row{"B:W21-32:B1-12", 11, 15, "11-15"},
                           Row{"W:W26:B22,14,6", 26, 1, "26x17x10x1"},
                           Row{"B:W14,16,22:B10,12", 10, 26, "10x17x26"},
                           Row{"B:W18:B15", 15, 22, "15x22"}}) {
        EXPECT_EQ(pdnMoveText(positionFromFen(row.fen), row.from, row.to), row.text) << row.fen;
    }
    EXPECT_EQ(pdnTagValue("a \"b\" \\"), "a \\\"b\\\" \\\\");
}

// ---- the diagram --------------------------------------------------------------------------------

TEST(BoardString, DefaultFontFramesTheBoardAndNumbersTheSquares)
{
    // Square 32 is at the top left and 1 at the bottom right. A playing square shows its piece, or
    // a blank, followed by its number, in which "#", "@" and "!" stand for the tens 3, 2 and 1;
    // squares below 10 have one number glyph.
    const std::string text = BoardString(standardStartBoard(), CheckerFont{});
    const std::string expected = "QRRRRRRRRS\r\n"
                                 "TFb#2Fb#1Fb#0Fb@9U\r\n"
                                 "Tb@8Fb@7Fb@6Fb@5FU\r\n"
                                 "TFb@4Fb@3Fb@2Fb@1U\r\n"
                                 "T @0F !9F !8F !7FU\r\n"
                                 "TF !6F !5F !4F !3U\r\n"
                                 "Ta!2Fa!1Fa!0Fa9FU\r\n"
                                 "TFa8Fa7Fa6Fa5U\r\n"
                                 "Ta4Fa3Fa2Fa1FU\r\n"
                                 "VWWWWWWWWX\r\n";
    EXPECT_EQ(text, expected);
}

TEST(BoardString, WithoutBorderAndNotationEightLinesOfEightGlyphs)
{
    EXPECT_EQ(
        BoardString(standardStartBoard(), plainFont()),
        "FbFbFbFb\r\nbFbFbFbF\r\nFbFbFbFb\r\n F F F F\r\nF F F F \r\naFaFaFaF\r\nFaFaFaFa\r\naFaFaFaF\r\n");
}

TEST(BoardString, PieceGlyphThenNumberGlyphs)
{
    struct Row {
        int square;
        PieceCode code;
        const char* cell;
    };
    for (const Row& row : {Row{7, piece::WhiteMan, "b7"}, Row{27, piece::BlackKing, "c@7"},
                           Row{13, piece::WhiteKing, "d!3"}, Row{30, piece::BlackMan, "a#0"}}) {
        // A single piece on an otherwise empty board makes its glyph unique, so finding the cell
        // text proves both the piece and its number. Notation stays on here; without it the number
        // glyphs would be missing.
        Board board = emptyBoard();
        board[indexFromStandard(row.square)] = row.code;
        CheckerFont font;
        font.applyBorder = false;
        EXPECT_NE(BoardString(board, font).find(row.cell), std::string::npos) << row.square;
    }
}

TEST(CheckerFont, ReadsEveryKeyAndKeepsTheDefaultsOfAbsentOnes)
{
    const std::map<std::string, std::string> section = {{"BlackMan", "x"},
                                                        {"Notation7", "&"},
                                                        {"Notation20", "%%"},
                                                        {"ApplyBorder", "0"},
                                                        {"ApplyNotation", " 2"}};
    std::vector<std::string> asked;
    // The reader passes each key with the value to use when the key is absent. Returning that
    // value plays the part of a settings section without the key.
    const CheckerFont font = CheckerFont::read([&](std::string_view key, std::string_view absent) {
        asked.emplace_back(key);
        const auto it = section.find(std::string(key));
        return it == section.end() ? std::string(absent) : it->second;
    });
    EXPECT_EQ(asked.size(), 29u); // every key once
    EXPECT_EQ(font.blackMan, "x");
    EXPECT_EQ(font.whiteMan, "b");
    EXPECT_FALSE(font.applyBorder);
    // The text " 2" is read as a number after its leading blank, and a value other than zero
    // switches the option on.
    EXPECT_TRUE(font.applyNotation);
    Board board = emptyBoard();
    // Square 27 joins the glyphs for 20 and 7 behind the piece. A glyph may be longer than one
    // character, as "%%" shows, so the cell is "x%%&".
    board[indexFromStandard(27)] = piece::BlackMan;
    EXPECT_NE(BoardString(board, font).find("x%%&"), std::string::npos);
}

TEST(CheckerFont, SettingNumbers)
{
    struct Row {
        const char* text;
        double value;
    };
    // The number at the start of the text counts and what follows it is ignored, so "3abc" gives
    // 3. A text without a number gives 0, the same as "0".
    for (const Row& row : {Row{"1", 1}, Row{" 2", 2}, Row{"0.5", 0.5}, Row{"3abc", 3}, Row{"abc", 0},
                           Row{"", 0}, Row{"-1", -1}, Row{"0", 0}})
        EXPECT_EQ(settingNumber(row.text), row.value) << row.text;
}

} // namespace
} // namespace cb
