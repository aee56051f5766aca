/*
 * Feeds short PDN texts to the importer and compares what comes out with tables of expected
 * results. A recording sink keeps the calls a text causes as one log string, and a recording
 * progress object keeps the reported errors and notes, so a row can check what was stored, what
 * was reported and in what order. The first table goes through PdnImport in its default mode; the
 * second calls PdnReader directly to see the number of an error. The last two tests append a good
 * game to a bad one and check that the damage stays within the bad game.
 */
#include "fen.h"
#include "pdnimport.h"
#include "pdnreader.h"
#include "recordingprogress.h"
#include "recordingsink.h"

#include "rowname.h"

#include <gtest/gtest.h>

#include <sstream>

namespace cb {
namespace {

using test::RecordingProgress;
using test::RecordingSink;

// One PDN text read by the import (stopping at the first error): the sink calls it causes, the
// error it reports and the completion message.
struct ReaderCase {
    // Shown through PrintTo when gtest prints the row, so it should tell what the text is about.
    const char* name;
    // Rows that need raw bytes write them as \x escapes. Such an escape takes in all hex digits
    // that follow it, so the next character must not be one: "M\xFCller" works because l is no hex
    // digit. A text with a NUL byte cannot be written as a plain literal here, because the string
    // would end at that byte.
    std::string pdn;
    // The expected sink log, joined by "; ". A game opens with "begin" and closes with "save" or
    // "discard"; between them stand moves as "from-to", "open" and "close" for variations,
    // "annotate marker|comment" and one "info" before the save. A capture such as 26x17x10x1 is
    // logged by its end squares as 26-1, and a line break inside a comment appears as a carriage
    // return. Empty when the text starts no game.
    std::string calls;
    std::string error; // reported text, empty when none
    // Counts saved games, not started ones: when the second of two games fails, the first stays
    // imported and the value is 1.
    int imported;
    // The recording sink stands in for the board and knows no rules, so an illegal move has to be
    // announced here. The log then shows it as "32-28 refused", followed by "discard".
    std::string refused;    // a move "from-to" the board refuses, empty for none
    // The default lets rows without notes leave the field out. A note does not fail its game: the
    // row that expects two of them, about Result tags differing from the end of the move text,
    // still imports both games.
    std::string notes = {}; // reported notes, joined by "; "
};

// gtest finds this function by argument-dependent lookup, so it must stay in the namespace of
// ReaderCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const ReaderCase& row, std::ostream* out)
{
    *out << row.name;
}

// Needs no members, since a test builds its own sink and progress. It exists to bind the row type
// and to give the table a suite name to attach to.
class PdnReaderTable : public ::testing::TestWithParam<ReaderCase> {};

// Runs one row through a fresh import and checks the log, the error text, the count, the
// completion message and the notes. The checks are EXPECTs, so one mismatch does not hide the
// others of the same row.
TEST_P(PdnReaderTable, DrivesTheSinkAndReportsAsExpected)
{
    const ReaderCase& c = GetParam();
    RecordingSink sink;
    // An empty field means no refusal, so it is kept out of the set rather than entered as an
    // empty move.
    if (!c.refused.empty()) sink.refused.insert(c.refused);
    RecordingProgress progress;
    // No mode is passed, and the rows depend on the default stopping at the first error. The
    // import object is a temporary that is gone after this statement, so the results are read from
    // the summary, the sink and the progress object.
    const PdnImportSummary summary = PdnImport(sink, progress).run(c.pdn);
    // Compares the whole log, so an additional call, a missing one or a changed order fails the
    // row. Moves that reached the sink before an error remain visible in front of "discard".
    EXPECT_EQ(sink.log(), c.calls);
    EXPECT_EQ(progress.errorLog(), c.error);
    EXPECT_EQ(summary.imported, c.imported);
    // The wording does not change with the number: one game gives "1 games imported." and an empty
    // text "0 games imported." In this mode a failed game is not mentioned in the message, unlike
    // in keep-going mode.
    EXPECT_EQ(summary.message, std::to_string(c.imported) + " games imported.");
    std::string notes;
    // The separator is put in front of a note once something has been collected, so two notes a
    // and b give "a; b" and a single one stands alone.
    for (const std::string& note : progress.notes) notes += (notes.empty() ? "" : "; ") + note;
    EXPECT_EQ(notes, c.notes);
}

// The fields after "info" are black, white, result, date, event with round, and site, parted by
// bars. Event and round are joined by " - " even when both are empty, which leaves the lone dash
// here. With Black "Smith" and Event "Open" the same line reads "info Smith||1-0||Open - |".
const std::string Info10 = "info ||1-0|| - |";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Games, PdnReaderTable, ::testing::Values(
    ReaderCase{"FourPliesThenBlankLines",
        "[Result \"1-0\"]\n1. 11-15 23-19 2. 8-11 22-17 1-0\n\n\n",
        "begin; 11-15; 23-19; 8-11; 22-17; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"EmptyFile", "", "", "", 0, ""},
    ReaderCase{"OnlyBlankLinesStartNoGame", "\n  \r\n\t\n", "", "", 0, ""},
    ReaderCase{"ThreePeriodsTogether",
        "[Result \"*\"]\n1. 11-15 23-19 2... 8-11 *",
        "begin; 11-15; 23-19; 8-11; info ||*|| - |; save", "", 1, ""},
    ReaderCase{"ThreePeriodsApart",
        "[Result \"*\"] 1. 11-15 1 . . . 23-19 *",
        "begin; 11-15; 23-19; info ||*|| - |; save", "", 1, ""},
    ReaderCase{"NoBlankAfterTheMoveNumber",
        "[Result \"*\"] 1.11-15 2.23-19 *",
        "begin; 11-15; 23-19; info ||*|| - |; save", "", 1, ""},
    ReaderCase{"MultipleCaptureGoesFromFirstToLastSquare",
        "[Result \"1-0\"] 1. 26x17x10x1 24x15x6 1-0",
        "begin; 26-1; 24-6; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"SeparatorIsNotLookedAt",
        "[Result \"1-0\"] 1. 10x14 9-18 1-0",
        "begin; 10-14; 9-18; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"MarkersGluedToMoves",
        "[Result \"1-0\"] 1. 11-15! 23-19?! 2. 8-11!? {good move} 22-17 1-0",
        "begin; 11-15; annotate !|; 23-19; annotate ?!|; 8-11; annotate !?|good move; 22-17; "
        + Info10 + "; save", "", 1, ""},
    ReaderCase{"MarkerAfterABlankIsUnrecognised",
        "[Result \"1-0\"] 1. 11-15 ! 1-0",
        "begin; 11-15; discard", "Unrecognised character in line 1 (game #1)", 0, ""},
    ReaderCase{"ThreeMarkCharactersAreTooMany",
        "[Result \"1-0\"] 1. 11-15!!! 1-0",
        "begin; 11-15; discard", "Unrecognised character in line 1 (game #1)", 0, ""},
    ReaderCase{"StrengthGlyphsBecomeMarkers",
        "[Result \"1-0\"] 1. 11-15 $1 23-19 $2 2. 8-11 $3 22-17 $4 3. 9-13 $5 17-14 $6 1-0",
        "begin; 11-15; annotate !|; 23-19; annotate ?|; 8-11; annotate !!|; 22-17; annotate ??|; "
        "9-13; annotate !?|; 17-14; annotate ?!|; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"OtherGlyphsKeepTheirNumber",
        "[Result \"1-0\"] 1. 11-15 $14 {c} 23-19! $22 1-0",
        "begin; 11-15; annotate $14|c; 23-19; annotate !$22|; " + Info10 + "; save",
        "", 1, ""},
    ReaderCase{"GlyphBeforeAnyMoveEndsTheMoveText",
        "[Result \"1-0\"] $1 11-15 1-0",
        "begin; discard", "Result not matching in line 1 (game #1)", 0, ""},
    ReaderCase{"StrengthInParentheses",
        "[Result \"1-0\"] 1.11-15(!?) 23-19 (?) 2. 8-11(!?!!!) {c} 1-0",
        "begin; 11-15; annotate !?|; 23-19; annotate ?|; 8-11; annotate !?!!!|c; " + Info10 +
        "; save", "", 1, ""},
    ReaderCase{"UnclosedVariation",
        "[Result \"1-0\"] 1. 11-15 ( 9-14 1-0",
        "begin; 11-15; open; 9-14; discard", "1 closing bracket(s) missing in line 1 (game #1)", 0, ""},
    ReaderCase{"CloseInTheMainLine",
        "[Result \"1-0\"] 1. 11-15 ) 1-0",
        "begin; 11-15; discard", "Extra closing bracket in line 1 (game #1)", 0, ""},
    ReaderCase{"NestedAlternativesAsExported",
        "[Result \"1-0\"]\n1. 11-15 ( 1. 9-14 ( 1. 10-14 24-19 ) 22-17 ) 23-19 1-0",
        "begin; 11-15; open; 9-14; open; 10-14; 24-19; close; 22-17; close; 23-19; " + Info10 + "; save",
        "", 1, ""},
    ReaderCase{"TwoClosesInARow",
        "[Result \"1-0\"] 1. 11-15 ( 9-14 ( 10-14 ) ) 23-19 1-0",
        "begin; 11-15; open; 9-14; open; 10-14; close; close; 23-19; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"VariationsSideBySide",
        "[Result \"1-0\"] 1. 11-15 (9-14) (10-14 24-19) (1. 9-13) 23-19 1-0",
        "begin; 11-15; open; 9-14; close; open; 10-14; 24-19; close; open; 9-13; close; 23-19; " + Info10 +
        "; save", "", 1, ""},
    ReaderCase{"SideBySideInsideAVariation",
        "[Result \"1-0\"] 1. 11-15 23-19 (22-18 (24-20) (21-17)) 2. 8-11 1-0",
        "begin; 11-15; 23-19; open; 22-18; open; 24-20; close; open; 21-17; close; close; 8-11; " + Info10 +
        "; save", "", 1, ""},
    ReaderCase{"CommentAfterACloseParenthesisGoesToTheMoveBefore",
        "[Result \"1-0\"] 1. 11-15 {a} ( 9-14 {b} ) {c} 23-19 1-0",
        "begin; 11-15; open; 9-14; annotate |b; close; annotate |a c; 23-19; " + Info10 + "; save",
        "", 1, ""},
    ReaderCase{"CommentAtTheStartOfAVariationGoesToItsFirstMove",
        "[Result \"1-0\"] 1. 11-15 ( {c} 9-14 {d} ) 23-19 1-0",
        "begin; 11-15; open; 9-14; annotate |c d; close; 23-19; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"EmptyVariationsAddNothing",
        "[Result \"1-0\"] 1. 11-15 () ( ) (( )) 23-19 ( {only a comment} ) 1-0",
        "begin; 11-15; 23-19; annotate |only a comment; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"VariationInsideAnEmptyOneIsAnAlternative",
        "[Result \"1-0\"] 1. 11-15 (( 9-14 )) 23-19 1-0",
        "begin; 11-15; open; 9-14; close; 23-19; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"EveryUnclosedParenthesisIsCounted",
        "[Result \"1-0\"] 1. 11-15 " + [] { std::string s; for (int i = 0; i < 10000; ++i) s += "( "; return s; }() +
        "1-0",
        "begin; 11-15; discard", "10000 closing bracket(s) missing in line 1 (game #1)", 0, ""},
    ReaderCase{"VariationBeforeTheFirstMoveEndsTheMoveText",
        "[Result \"1-0\"] ( 9-14 ) 11-15 1-0",
        "begin; discard", "Result not matching in line 1 (game #1)", 0, ""},
    ReaderCase{"ResultDifferentFromTheTagBeforeMoreMovesIsAMove",
        "[Result \"1-0\"] 1. 11-15 0-1 23-19 1-0",
        "begin; 11-15; discard", "Invalid move in line 1 (game #1)", 0, ""},
    ReaderCase{"ResultDifferentFromTheTagAtTheEndKeepsTheTag",
        "[Result \"1-0\"] 1. 11-15 0-1\n[Result \"1/2-1/2\"] 1. 9-14 *",
        "begin; 11-15; " + Info10 + "; save; begin; 9-14; info ||1/2-1/2|| - |; save", "", 2, "",
        "The Result tag \"1-0\" differs from the result 0-1 that ends the move text; the tag's result is kept "
        "in line 1 (game #1); The Result tag \"1/2-1/2\" differs from the result * that ends the move text; "
        "the tag's result is kept in line 2 (game #2)"},
    ReaderCase{"AsteriskEndsAGameWhoseResultIsAsterisk",
        "[Result \"*\"] 1. 11-15 *",
        "begin; 11-15; info ||*|| - |; save", "", 1, ""},
    ReaderCase{"AsteriskBeforeMoreMovesDoesNotEndAGameWithAnotherResult",
        "[Result \"1/2-1/2\"] 1. 11-15 * 23-19 1/2-1/2",
        "begin; 11-15; discard", "Result not matching in line 1 (game #1)", 0, ""},
    ReaderCase{"OtherTagsAreIgnored",
        "[Annotator \"X\"]\n[TimeControl \"40/2h\"]\n[Result \"0-1\"]\n1. 11-15 0-1",
        "begin; 11-15; info ||0-1|| - |; save", "", 1, ""},
    ReaderCase{"TagNamesInAnyCase",
        "[event \"Open\"][BLACK \"Smith\"][result \"1-0\"] 1. 11-15 1-0",
        "begin; 11-15; info Smith||1-0||Open - |; save", "", 1, ""},
    ReaderCase{"SecondGameFails",
        "[Result \"1-0\"]\n1. 11-15 1-0\n[Result \"0-1\"]\n1. 11-15 23-19 0-5\n",
        "begin; 11-15; " + Info10 + "; save; begin; 11-15; 23-19; discard",
        "Invalid move in line 4 (game #2)", 1, ""},
    ReaderCase{"StringOpenAtTheEndOfTheFile",
        "[Event \"Open\n",
        "begin; discard", "Missing right bracket in line 1 (game #1)", 0, ""},
    ReaderCase{"DateAndSiteAsTheyStand",
        "[Date \"1995.05.21\"][Site \"Glasgow\"][Result \"*\"] *",
        "begin; info ||*|1995.05.21| - |Glasgow; save", "", 1, ""},
    ReaderCase{"EventAndRoundTravelJoined",
        "[Round \"3\"][Event \"Open\"][Result \"*\"] *",
        "begin; info ||*||Open - 3|; save", "", 1, ""},
    ReaderCase{"TagValuesAreEmptiedForEveryGame",
        "[Event \"Open\"][Black \"Smith\"][Result \"1-0\"] 1. 11-15 1-0\n[Result \"0-1\"] 1. 11-15 0-1",
        "begin; 11-15; info Smith||1-0||Open - |; save; begin; 11-15; info ||0-1|| - |; save", "", 2, ""},
    ReaderCase{"GameOnTheLastLineWithoutLineEnd",
        "[Result \"1-0\"]\n1. 11-15 1-0\n[Result \"0-1\"] 1. 9-14 0-1",
        "begin; 11-15; " + Info10 + "; save; begin; 9-14; info ||0-1|| - |; save", "", 2, ""},
    ReaderCase{"NextTagOnTheLineOfTheResult",
        "[Result \"1-0\"] 1. 11-15 1-0[Result \"0-1\"] 1. 9-14 0-1\n",
        "begin; 11-15; " + Info10 + "; save; begin; 9-14; info ||0-1|| - |; save", "", 2, ""},
    ReaderCase{"WithoutAResultTagAnyResultEndsTheGame",
        "[Event \"E\"] 1. 11-15 0-1\n1. 9-14 1/2-1/2",
        "begin; 11-15; info ||0-1||E - |; save; begin; 9-14; info ||1/2-1/2|| - |; save", "", 2, ""},
    ReaderCase{"EndOfFileBeforeTheResult",
        "[Result \"1-0\"] 1. 11-15",
        "begin; 11-15; discard", "Result not matching in line 1 (game #1)", 0, ""},
    ReaderCase{"NextGameBeforeTheResult",
        "[Result \"1-0\"]\n1. 11-15\n[Result \"0-1\"]\n1. 9-14 0-1",
        "begin; 11-15; discard", "Result not matching in line 3 (game #1)", 0, ""},
    ReaderCase{"CrLfLinesAreCounted",
        "[Result \"1-0\"]\r\n1. 11-15\r\n23-19 <\r\n",
        "begin; 11-15; 23-19; discard", "Result not matching in line 3 (game #1)", 0, ""},
    ReaderCase{"LoneCarriageReturnsEndLines",
        "[Result \"1-0\"]\r1. 11-15\r23-19 <\r",
        "begin; 11-15; 23-19; discard", "Result not matching in line 3 (game #1)", 0, ""},
    ReaderCase{"ErrorLineIsWhereTheNextTokenStarts",
        "[Result \"1-0\"]\n1. 32-28\n\n2. 9-14 1-0",
        "begin; 32-28 refused; discard", "Illegal move (32-28) in line 4 (game #1)", 0, "32-28"},
    ReaderCase{"TrailingSpacesAndTabs",
        "[Result \"1-0\"] \t\n1. 11-15 \t\n1-0 \n",
        "begin; 11-15; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"SetUpWithFen",
        "[SetUp \"1\"]\n[FEN \"W:W32,27:B20,15.\"]\n[Result \"0-1\"]\n1... 27-23 2. 20x27 0-1",
        "begin; start W:W27,32:B15,20; 27-23; 20-27; info ||0-1|| - |; save", "", 1, ""},
    ReaderCase{"SetupWrittenWithLowerCaseU",
        "[Setup \"1\"][FEN \"B:W19:BK4\"][Result \"*\"] *",
        "begin; start B:W19:BK4; info ||*|| - |; save", "", 1, ""},
    ReaderCase{"FenAloneSetsTheGameUp",
        "[FEN \"B:W19,23:B4,3\"] *",
        "begin; start B:W19,23:B3,4; info ||*|| - |; save", "", 1, ""},
    ReaderCase{"SetUpZeroIgnoresTheFen",
        "[SetUp \"0\"][FEN \"B:W19:B4\"] *",
        "begin; info ||*|| - |; save", "", 1, ""},
    ReaderCase{"MultiLineCommentKeepsCarriageReturns",
        "[Result \"1-0\"]\r\n1. 11-15 {one\r\ntwo} 1-0",
        "begin; 11-15; annotate |one\rtwo; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"SeveralCommentsAfterOneMove",
        "[Result \"1-0\"] 1. 11-15 {a } { b} {} ;c\n{d} 1-0",
        "begin; 11-15; annotate |a b c d; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"LineCommentsOnConsecutiveLinesAreOneComment",
        "[Result \"1-0\"] 1. 11-15 ;one}\n;\n; two\n1-0",
        "begin; 11-15; annotate |one}\r\r two; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"EscapeLinesArePassed",
        "% an escape line\n[Result \"1-0\"]\n%[Result \"0-1\"] {\n1. 11-15 {a\n%kept in a comment} 1-0",
        "begin; 11-15; annotate |a\r%kept in a comment; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"LineComment",
        "[Result \"1-0\"] 1. 11-15 ; to the end\n1-0",
        "begin; 11-15; annotate | to the end; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"CommentsAroundTagsAndAfterMoveNumbersAreDropped",
        "{before} [Result \"1-0\"] ; between\n{more} 1. {dropped} 11-15 1-0",
        "begin; 11-15; " + Info10 + "; save", "", 1, ""},
    ReaderCase{"MissingPeriod",
        "[Result \"1-0\"] 1 11-15 1-0",
        "begin; discard", "Missing period in line 1 (game #1)", 0, ""},
    ReaderCase{"MissingTagName",
        "[\"x\"] *", "begin; discard", "Missing tag name in line 1 (game #1)", 0, ""},
    ReaderCase{"MissingTagValue",
        "[Event] *", "begin; discard", "Missing tag value in line 1 (game #1)", 0, ""},
    ReaderCase{"InvalidResult",
        "[Result \"2-0\"] *", "begin; discard", "Invalid result in line 1 (game #1)", 0, ""},
    ReaderCase{"MissingRightBracket",
        "[Event \"x\" \"y\"] *", "begin; discard", "Missing right bracket in line 1 (game #1)", 0, ""},
    ReaderCase{"ProseGluedToAMove",
        "[Result \"1-0\"] 1. 11-15 26-22Whiteoversteppedthetimecontrolonthismove. 1-0",
        "begin; 11-15; 26-22; discard", "Result not matching in line 1 (game #1)", 0, ""},
    ReaderCase{"SquareOutsideTheBoard",
        "[Result \"1-0\"] 1. 11-33 1-0", "begin; discard", "Invalid move in line 1 (game #1)", 0, ""},
    ReaderCase{"WordWhereAMoveShouldBe",
        "[Result \"1-0\"] 1. Resigns 1-0", "begin; discard", "Invalid move in line 1 (game #1)", 0, ""},
    ReaderCase{"UnrecognisedCharacter",
        "[Result \"1-0\"] 1. 11-15 % 1-0", "begin; 11-15; discard", "Unrecognised character in line 1 (game #1)", 0, ""},
    ReaderCase{"IllegalMove",
        "[Result \"1-0\"] 1. 11-15 32-28 1-0",
        "begin; 11-15; 32-28 refused; discard", "Illegal move (32-28) in line 1 (game #1)", 0, "32-28"},
    ReaderCase{"Windows1252TagValueBecomesUtf8",
        "[White \"M\xFCller\"][Result \"*\"] *",
        "begin; info |M\xC3\xBCller|*|| - |; save", "", 1, ""},
    ReaderCase{"EachTextIsDecodedOnItsOwn",
        "[Black \"M\xC3\xBCller\"][White \"\x93Sm\xEFth\x94 \x96 \x80\"][Result \"*\"] 1. 11-15 {\x85\x81} *",
        "begin; 11-15; annotate |\xE2\x80\xA6\xC2\x81; info M\xC3\xBCller|\xE2\x80\x9CSm\xC3\xAFth\xE2\x80\x9D "
        "\xE2\x80\x93 \xE2\x82\xAC|*|| - |; save", "", 1, ""},
    ReaderCase{"EscapedQuotesAndBackslashesInTagValues",
        "[Black \"a \\\"b\\\" \\\\\"][White \"C:\\nemesis\\games\"][Result \"*\"] *",
        "begin; info a \"b\" \\|C:\\nemesis\\games|*|| - |; save", "", 1, ""},
    ReaderCase{"Utf8TagValueStaysAsItIs",
        "[White \"\xD0\x9C\xD1\x8E\"][Result \"*\"] *",
        "begin; info |\xD0\x9C\xD1\x8E|*|| - |; save", "", 1, ""},
    ReaderCase{"ByteOrderMarkIsSkipped",
        "\xEF\xBB\xBF[Result \"*\"] *", "begin; info ||*|| - |; save", "", 1, ""},
    ReaderCase{"NonAsciiByteOutsideStrings",
        "[Result \"*\"] 1. 11-15 \xFC *", "begin; 11-15; discard", "Unrecognised character in line 1 (game #1)", 0, ""}
), test::RowName{});
// clang-format on

// The numbers of the parse errors: 32000, or 32000 plus the kind of the token that was expected.
struct NumberCase {
    const char* name;
    // The error must lie in the first game, because the test reads a single game from the text.
    std::string pdn;
    // For example, a missing tag name gives 32011, so the expected kind is 11, and a missing
    // period gives 32002. An invalid result shares 32001 with a missing tag value, while an
    // unrecognised character, an invalid move and an unmatched result give the bare 32000.
    int number;
};

// A separate overload is needed because gtest picks the printer by the row type.
void PrintTo(const NumberCase& row, std::ostream* out)
{
    *out << row.name;
}

// TestWithParam is tied to one row type, so this table cannot share the fixture of the reader
// cases.
class PdnErrorNumbers : public ::testing::TestWithParam<NumberCase> {};

// Goes past PdnImport and asks the reader itself, whose returned error carries the number beside
// the message.
TEST_P(PdnErrorNumbers, AreTheBaseOrTheBasePlusTheExpectedKind)
{
    RecordingSink sink;
    // With no import around the reader, the game is opened by hand first. This keeps the order
    // seen in the logs above, where "begin" comes before the moves of a game.
    sink.beginGame();
    PdnReader reader(GetParam().pdn);
    const auto error = reader.readGame(sink);
    // An ASSERT, because the next line dereferences the optional, which is undefined when it is
    // empty. An empty optional means the game was read without an error.
    ASSERT_TRUE(error.has_value());
    // The message is added to the failure output, so a wrong number also shows which error was met
    // instead.
    EXPECT_EQ(error->number, GetParam().number) << error->message;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Errors, PdnErrorNumbers, ::testing::Values(
    NumberCase{"MissingTagName", "[\"x\"]", 32011},
    NumberCase{"MissingTagValue", "[Event]", 32001},
    NumberCase{"InvalidResult", "[Result \"2-0\"]", 32001},
    NumberCase{"MissingRightBracket", "[Event \"x\"", 32005},
    NumberCase{"MissingPeriod", "[Result \"*\"] 1 11-15 *", 32002},
    NumberCase{"UnrecognisedCharacter", "%", 32000},
    NumberCase{"InvalidMove", "[Result \"*\"] 1. 44-45 *", 32000},
    NumberCase{"ResultNotMatching", "[Result \"*\"] 1. 11-15", 32000}
), test::RowName{});
// clang-format on

// A set-up position that the board cannot take is an error of that game naming the tag, and the
// reader goes on with the next game in keep-going mode.
TEST(PdnReaderSetUp, BadFenFailsTheGameAndNamesTheTag)
{
    struct Row {
        // Used twice: inside the tag of the first game and, unchanged, in the error text expected
        // for it.
        const char* fen;
    };
    // Three different ways to be unusable: a text that is no position, a position without pieces,
    // and thirteen white pieces where a side has at most twelve.
    for (const Row& row : {Row{"B:X"}, Row{"W::."}, Row{"B:W1,2,3,4,5,6,7,8,9,10,11,12,13:B20"}}) {
        SCOPED_TRACE(row.fen);
        // Made anew in each pass, so the error count and the log below belong to one position
        // alone.
        RecordingSink sink;
        RecordingProgress progress;
        const std::string pdn = std::string("[FEN \"") + row.fen + "\"] *\n[FEN \"W:W20:B3\"] *\n";
        const PdnImportSummary summary = PdnImport(sink, progress, PdnImportMode::KeepGoing).run(pdn);
        // Must come before the uses of errors[0], which would read past the end of an empty list.
        // A failure here leaves the whole test, so the positions after it are not tried.
        ASSERT_EQ(progress.errors.size(), 1u);
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // "starts with" test. The reason that follows the colon is left open.
        EXPECT_EQ(progress.errors[0].rfind(std::string("Invalid FEN tag \"") + row.fen + "\": ", 0), 0u)
            << progress.errors[0];
        // The line is where the token after the first move-text token starts.
        EXPECT_NE(progress.errors[0].find(" in line 2 (game #1)"), std::string::npos) << progress.errors[0];
        // Keep-going mode adds the failed games to the message, and they do not count as imported.
        EXPECT_EQ(summary.message, "1 games imported, 1 games failed.");
        // The bad position causes no "start" call: its game is opened and discarded at once. The
        // second game then arrives complete, with its own start position.
        EXPECT_EQ(sink.log(), "begin; discard; begin; start W:W20:B3; info ||*|| - |; save");
    }
}

} // namespace
} // namespace cb

namespace cb {
namespace {

// Texts no real file holds end their game with a message, and the reading goes on with the
// next game; nothing of the bad text reaches the sink, and a message never quotes more than a
// short piece of the file.
TEST(PdnReaderLimits, HostileTextsEndTheirGameOnly)
{
    // The expected messages spell this limit out as 65536, so changing the constant means changing
    // those rows too.
    const std::size_t max = PdnReader::MaxTextBytes;
    // Exactly at the limit, which must still be accepted. Together with the next string, one byte
    // longer, it pins the comparison to "longer than" and not "at least".
    const std::string atLimit(max, 'a');
    const std::string pastLimit(max + 1, 'a');
    // One such piece fits and so do two, but three do not: 65536 / 3 is 21845, plus 1 gives 21846,
    // and three times that is 65538. Rows can therefore pass the limit by adding up pieces that
    // are harmless one by one.
    const std::string third(max / 3 + 1, 'c');
    struct Row {
        const char* name;
        // A std::string, because rows are put together from long fillers and some hold NUL bytes.
        // Those give the length explicitly, 22 and 26 characters, as the text would otherwise end
        // at the NUL; the number must be adapted when such a text is edited.
        std::string game;
        std::string error; // the start of the reported error, empty when the game is read
        // A row that changes this to StopAtError also changes the count expected at the end, since
        // the good game after the bad one is then not reached.
        PdnImportMode mode = PdnImportMode::KeepGoing;
    };
    // Rows with an empty error are the counterparts that must still be read, among them ten
    // thousand nested empty variations, which must neither fail nor add anything.
    const Row rows[] = {
        {"TagAtTheLimit", "[Event \"" + atLimit + "\"] 11-15 *", ""},
        {"TagPastTheLimit", "[Event \"" + pastLimit + "\"] 11-15 *",
         "The Event tag value is longer than 65536 bytes in line 1 (game #1)"},
        {"UnknownTagPastTheLimit", "[Annotator \"" + pastLimit + "\"] 11-15 *",
         "The Annotator tag value is longer than 65536 bytes"},
        {"EscapedTagPastTheLimit", "[Black \"\\\"" + pastLimit + "\"] 11-15 *",
         "The Black tag value is longer than 65536 bytes"},
        // The strict reading takes a tag value over lines; keep-going reading ends it with its line.
        {"TagOverLinesPastTheLimit", "[Site \"" + third + "\n" + third + "\n" + third + "\"] 11-15 *",
         "The Site tag value is longer than 65536 bytes in line 3 (game #1)", PdnImportMode::StopAtError},
        {"TagOverLines", "[Site \"" + third + "\n" + third + "\n" + third + "\"] 11-15 *",
         "The Site tag value is not closed in line 1 (game #1)"},
        {"NulInATag", std::string("[White \"Mr\0X\"] 11-15 *", 22), "The White tag value holds a NUL character"},
        {"CommentAtTheLimit", "[Result \"*\"] 11-15 {" + atLimit + "} *", ""},
        {"CommentPastTheLimit", "[Result \"*\"] 11-15 {" + pastLimit + "} *",
         "A comment is longer than 65536 bytes"},
        {"LineCommentPastTheLimit", "[Result \"*\"] 11-15 ;" + pastLimit + "\n*", "A comment is longer than"},
        {"NulInAComment", std::string("[Result \"*\"] 11-15 {a\0b} *", 26), "A comment holds a NUL character"},
        {"CommentsOfOneMovePastTheLimit",
         "[Result \"*\"] 11-15 {" + third + "} {" + third + "} {" + third + "} *",
         "The comments of one move are longer than 65536 bytes"},
        {"CommentsBeforeAVariationsFirstMove",
         "[Result \"*\"] 11-15 ({" + third + "} {" + third + "} {" + third + "} 9-13) *",
         // The broken variation kept as a comment is too long as well.
         "A comment is longer than 65536 bytes"},
        {"LongMoveQuotedShort", "[Result \"*\"] 11-16" + std::string(100000, 'x') + " *",
         "Illegal move (11-16" + std::string(55, 'x') + "...) in line 1 (game #1)"},
        {"TenThousandNestedEmptyVariations",
         "[Result \"*\"] 11-15 " + std::string(10000, '(') + std::string(10000, ')') + " 23-19 *", ""},
        {"TenThousandUnclosedVariations", "[Result \"*\"] 11-15 " + std::string(10000, '(') + " 23-19 *",
         "10000 closing bracket(s) missing"},
        {"NulBytes", std::string(4096, '\0'), "Unrecognised character in line 1 (game #1)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingSink sink;
        // Set for all rows, though one alone plays 11-16: the move with 100000 letters glued to
        // it. Its refusal produces the message that quotes the move, cut to 60 characters (5 of
        // the move and 55 letters) and three dots.
        sink.refused.insert("11-16");
        RecordingProgress progress;
        // The added game is the proof that reading goes on. The blank line ends a line comment or
        // an unfinished line of the bad text before the next tag starts.
        const std::string pdn = row.game + "\n\n[Result \"*\"] 9-14 *\n";
        const PdnImportSummary summary = PdnImport(sink, progress, row.mode).run(pdn);
        // A row that is read counts both its own game and the added one, hence 2.
        if (row.error.empty()) {
            EXPECT_EQ(progress.errorLog(), "");
            EXPECT_EQ(summary.imported, 2);
            // The checks below look at errors[0], which does not exist for a row that was read.
            continue;
        }
        // The output is cut to 300 characters, so that a message which did quote the huge text
        // would not flood the test log.
        ASSERT_EQ(progress.errors.size(), 1u) << progress.errorLog().substr(0, 300);
        // Compares the beginning only, so rows may leave out the line and game number or the rest
        // of a sentence.
        EXPECT_EQ(progress.errors[0].rfind(row.error, 0), 0u) << progress.errors[0].substr(0, 300);
        // Guards against messages that grow with the input. The longest quotation, of the glued
        // move, gives 14 + 63 + 1 + 20 = 98 characters although the token has more than 100000.
        EXPECT_LT(progress.errors[0].size(), 200u);
        // The bad game is never counted. Keep-going mode adds the good one and gives 1, while the
        // strict mode stops before it and gives 0.
        EXPECT_EQ(summary.imported, row.mode == PdnImportMode::KeepGoing ? 1 : 0);
        // The fillers made of the letter a would show up as this run if a part of them had reached
        // the sink; the words of the log itself do not contain it.
        EXPECT_EQ(sink.log().find("aaaa"), std::string::npos);
    }
}

} // namespace
} // namespace cb
