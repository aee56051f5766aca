#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

class PdnGameSink;

// Token kinds of the PDN reader, numbered as the parse errors use them.
enum class PdnTokenKind {
    EndOfFile = 0, // no character left
    String = 1,
    Period = 2,
    Asterisk = 3,
    OpenBracket = 4,
    CloseBracket = 5,
    OpenParenthesis = 6,
    CloseParenthesis = 7,
    OpenAngle = 8,
    CloseAngle = 9,
    AnnotationGlyph = 10,
    Symbol = 11,
    Comment = 12,
};

// Why a game could not be read. Parse errors have the number 32000, or 32000 plus the kind of
// the token that was expected for the four tag-section errors and "Missing period"; errors
// raised by the sink carry its message and the number 32000.
struct PdnError {
    static constexpr int Base = 32000;
    std::string message;
    int number = Base;
    bool fatal = false; // the sink cannot go on (see SinkFailure)
    // Keep-going reading only: the game must be read again, with the variations found broken
    // kept as comments (see PdnReader::setKeepGoingRescues). The reader stands at the game's
    // start again; discard the game, begin a new one and read it again.
    bool retry = false;
    // The line the error text names, where it is not the lines read so far (0): the line that
    // opens a comment that is not closed, or holds a tag value that is not closed.
    int line = 0;
};

// A remark on a game that was read: a Result tag that disagrees with the result closing the
// move text, or (keep-going reading) a variation that could not be read and was kept as a
// comment, which makes the game one "imported with notes".
struct PdnNote {
    std::string message;
    int line = 0;           // where the matter starts
    bool withNotes = false; // imported with notes: a variation kept as a comment, no result
};

// Reads the games of a PDN text one at a time into a PdnGameSink.
//
// The text is read line by line; every line end (CR LF, LF or a lone CR) stands as one carriage
// return, and the line count of the error messages counts the lines read so far. A UTF-8 byte
// order mark at the start is skipped, and so is every line that starts with "%" (an escape
// line). Tag values and comments reach the sink as UTF-8, each decoded on its own: valid UTF-8
// as it stands, anything else as Windows-1252, so one stray byte never spoils the other texts
// of the file. Inside a tag value \" stands for a double quote and \\ for a backslash. Outside
// strings and comments only ASCII belongs to PDN; any other byte is an unrecognised character.
// The end of the file where a token is needed is refused by the step that needed it ("Missing
// right bracket" for a tag value left open to the end, "Result not matching" for move text that
// stops before its result).
//
// Move text: variations may stand side by side ("11-15 (9-13) (10-14) 23-19": alternatives to
// the same move, in file order) or nested; an empty variation adds nothing. Comments after a
// move, after a ")" or at the start of a variation are kept (several at one place are joined
// with a blank; line comments on consecutive lines with a line break). Markers: "!" and "?"
// glued to a move, a strength in parentheses right after it ("19-23(!?)"), and the numeric
// glyphs, $1 to $6 as "!", "?", "!!", "??", "!?", "?!" and any other as "$" and its number.
// Any of the four results ends the move text; one that differs from the Result tag (directly
// before the next game or the end of the file) keeps the tag's result and gives a note.
//
// The bytes must outlive the reader. Nothing is allocated per character: tokens are views into
// the text, except strings and comments that span lines, which are gathered in a reused buffer.
class PdnReader {
public:
    // The longest tag value or comment a game may hold, in bytes of the file; a game with a
    // longer one (or with a NUL byte in one) is refused with a parse error.
    static constexpr std::size_t MaxTextBytes = 65536;

    explicit PdnReader(std::string_view bytes);

    // Where the reading of a text stands between two games, so that another reader can take
    // up the same text there and read on exactly as this one would: games are then read in
    // parts, each part by a reader of its own.
    struct Place {
        std::size_t pos = 1;     // the next byte to read; past lineEnd: the next line is fetched
        std::size_t lineEnd = 0; // the end of the line held
        std::size_t next = 0;    // the first byte of the next line
        int lineCount = 0;       // lines read so far
        bool operator==(const Place&) const = default;
    };
    // The place at the start of the line that begins at offset, with linesBefore lines read:
    // a reader taking it up fetches that line first. Offset 0 skips a byte order mark.
    static Place lineStart(std::string_view bytes, std::size_t offset, int linesBefore);
    // A reader of bytes that starts at from, which another reader of the same bytes gave
    // (place()) or lineStart() made.
    PdnReader(std::string_view bytes, const Place& from);
    // Where this reader stands. After atEnd() has given false it stands at the first byte of
    // the next game, and a reader taken up there reads that game and the rest as this one
    // would, unless standsClear() is false (a "[" read by the game before is kept for it).
    Place place() const { return {m_pos, m_lineEnd, m_next, m_lineCount}; }
    bool standsClear() const { return !m_bracketPushedBack; }

    // Skips blanks and comments; true when no token is left, so no further game starts. A
    // game on the file's last line is therefore read.
    bool atEnd();

    // Reads one game into the sink: tag section, set-up position, move text up to the result,
    // then the information. Calls neither beginGame, saveGame nor discardGame (the import run
    // does). Nothing on success.
    std::optional<PdnError> readGame(PdnGameSink& sink);

    // After a failed game, moves on to where the next game can start: past the failed game's
    // result, or up to the next tag section, whichever comes first (see the .cpp).
    void skipFailedGame();

    // Lines read so far, the line of the error messages.
    int lineCount() const { return m_lineCount; }
    // Bytes of the text read so far (up to the start of the next line), for a progress bar.
    std::size_t bytesRead() const { return m_next; }

    // The notes of the game last read (emptied by every readGame).
    const std::vector<PdnNote>& notes() const { return m_notes; }

    // Keep-going reading: a game whose fault lies inside a variation keeps that variation's text
    // as a comment on the move before it, and a game whose moves run on to the next tag section
    // or the end of the file without a result keeps its Result tag's; both give a note "Imported
    // with notes: ...". A broken variation in which moves were entered is left behind in the
    // sink, so such a game is read once more with every broken variation found kept as a comment
    // from the start (PdnError::retry): a game is read at most MaxReadings times, however many
    // variations it keeps.
    //
    // Nor does a broken game take the games after it along: a tag value ends at the end of its
    // line (a PDN string never holds a line end), and a comment ends before a line that begins a
    // tag pair ([Name "...) after a blank line; either fails the game ("The Site tag value is not
    // closed", "A comment is not closed", in the line that opens it), and reading goes on there.
    // Moving past a failed game, a "[" that begins no tag pair is no game's start.
    //
    // Off by default: the strict import reads as the standard says and refuses such games.
    void setKeepGoingRescues(bool keep) { m_keepGoingRescues = keep; }

    // The readings of one game at most in keep-going reading (see setKeepGoingRescues).
    static constexpr int MaxReadings = 3;
    // A broken variation is kept as a comment only while at most this many variations are open
    // (it among them), so that a byte of the file is in the kept text of a bounded number of
    // variations; deeper ones, which a game record could not hold nested anyway, fail the game.
    static constexpr std::size_t MaxKeptDepth = 32;

private:
    struct Token {
        PdnTokenKind kind = PdnTokenKind::EndOfFile;
        std::string_view text;
        int line = 0;             // line the token starts in
        bool lineComment = false; // a ";" comment
        bool unclosed = false;    // a string or comment that keep-going reading cut short
    };
    enum class Phase { Tags, MoveText };
    // The marker and comment of a move as the sink was last told them.
    struct Annotation {
        std::string marker;
        std::string comment;
    };
    // Where the reading stands, to take it up there again.
    struct Mark {
        std::size_t lineEnd, next, pos, symbolEnd, pushedBackAt;
        bool endOfFile, bracketPushedBack;
        int lineCount;
    };
    // An open variation. It is opened in the sink only when its first move comes, so that an
    // empty one adds nothing.
    struct Variation {
        std::size_t offset = 0; // of its "("
        int line = 0;
        Mark after{};           // the reading just after its "("
        bool opened = false;
        Annotation replaced; // of the move it is an alternative to, once opened
        bool replacedToTell = false; // the sink is still to be told that annotation
        std::string comment; // comments before its first move
        bool commentEndsLine = false;
        // The sink's steps and the changes of the current move's annotation when it began, and
        // whether that annotation changed before its first move: a variation kept as a comment
        // leaves the game as it was at its "(" when the sink drops it (or it was never opened)
        // and nothing else changed meanwhile.
        long sinkSteps = 0;
        long annotationEdits = 0;
        bool touchedBeforeOpening = false;
        std::size_t notesBefore = 0; // the notes of the game when it began
    };

    // Characters.
    int peek();
    void fetchLine();
    void skipBlanks();
    // Tokens.
    Token readToken();
    bool tryReadToken(Token& token);
    Token readTokenSkippingComments();
    Token readLenientToken();
    std::string_view readDelimited(char close, bool& cut);
    std::string_view readString(bool& cut);
    // Parsers.
    Token readTagSection();
    void setTag(std::string_view name, std::string_view value);
    Token readMoveText(PdnGameSink& sink, Token token);
    Token readMoves(PdnGameSink& sink, Token token);
    void enterMove(PdnGameSink& sink, const Token& move, std::string_view marker);
    std::string_view takeGluedMarker();
    std::string_view takeStrengthInParentheses(const Token& open);
    void addComment(const Token& comment);
    void addMarker(std::string_view marker);
    void closeVariation(PdnGameSink& sink);
    bool keepVariationAsComment(const Token& open);
    void keepAsComment(std::size_t open, int line);
    bool offerBrokenVariation(const PdnError& error);
    void keepBrokenVariation(PdnGameSink& sink);
    PdnError readAgain();
    // The annotation of the current move changed: the sink is told before its next step.
    void annotationChanged();
    void tellAnnotation(PdnGameSink& sink);
    bool isTermination(const Token& token) const;
    bool endsGameHere();
    bool startsTagPair(const Token& bracket) const;
    void pushBack(const Token& bracket);
    void startPosition(PdnGameSink& sink);
    void skipTo(std::size_t offset);
    Mark mark() const;
    void rewind(const Mark& mark);
    void recoverInTags(Token token, bool haveToken);
    void recoverInMoveText(Token token, bool haveToken);

    std::string_view m_bytes;

    // Character reader: the line held ends at m_lineEnd, which stands for the carriage return
    // that ends it; m_pos past m_lineEnd means the next line must be fetched.
    std::size_t m_lineEnd = 0;
    std::size_t m_next = 0; // first byte of the next line
    std::size_t m_pos = 1;
    bool m_endOfFile = false;
    int m_lineCount = 0;
    std::size_t m_symbolEnd = 0; // where the last symbol ended, for a marker glued to it

    std::string m_gathered; // strings and comments that span lines, and unescaped strings
    std::string m_escaped;  // a string with escapes, unescaped
    std::string m_decoded;  // a Windows-1252 text as UTF-8

    // State of the game being read.
    Phase m_phase = Phase::Tags;
    Token m_failedAt; // token in hand when the game failed
    bool m_haveFailedToken = false;
    bool m_bracketPushedBack = false; // a "[" read by a failed game, kept for the next game
    std::size_t m_pushedBackAt = 0;   // where that "[" stands
    int m_tagOpenLine = 0;            // line of the "[" of the last tag pair begun; 0 before the first
    std::string m_event, m_site, m_date, m_round, m_black, m_white, m_result, m_setUp, m_fen;
    std::string m_resultFromMoveText;

    // Move text.
    std::vector<Variation> m_variations;
    Annotation m_current;               // of the current move
    bool m_annotationToTell = false;    // m_current has changed since the sink was told
    long m_annotationEdits = 0;         // changes of m_current
    long m_sinkSteps = 0;               // moves entered, variations opened, closed and dropped
    bool m_lastCommentEndsLine = false; // the token before was a line comment on the current move
    bool m_haveMove = false;
    bool m_resultSeen = false;
    int m_lastMoveLine = 0;
    std::vector<PdnNote> m_notes;

    // Keep-going reading of broken variations: the "(" and ")" offsets of the variations of the
    // game being read that are kept as comments.
    bool m_keepGoingRescues = false;
    bool m_retrying = false;
    int m_reading = 0;        // the readings of the game so far
    bool m_leftBehind = false; // a variation kept as a comment left moves in the sink
    Mark m_gameStart{};
    struct KeptVariation {
        std::size_t close = 0; // offset of its ")"
        std::string reason;    // the error it gave
    };
    std::map<std::size_t, KeptVariation> m_keptAsComments;
    bool m_keepPending = false; // the innermost variation is to be kept as a comment
    PdnError m_keptFor;         // the error that made it so
};

} // namespace cb
