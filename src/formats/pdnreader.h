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
    // Keep-going reading only: the game's fault lies inside a variation that can be kept as a
    // comment instead. The reader stands at the game's start again; discard the game, begin a
    // new one and read it again.
    bool retry = false;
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

    // Keep-going reading: a game whose fault lies inside a variation is read again with that
    // variation's text kept as a comment on the move before it (see PdnError::retry), and a game
    // whose moves run on to the next tag section or the end of the file without a result keeps
    // its Result tag's; both give a note "Imported with notes: ...". Off by default: the strict
    // import refuses such games.
    void setKeepGoingRescues(bool keep) { m_keepGoingRescues = keep; }

private:
    struct Token {
        PdnTokenKind kind = PdnTokenKind::EndOfFile;
        std::string_view text;
        int line = 0;             // line the token starts in
        bool lineComment = false; // a ";" comment
    };
    enum class Phase { Tags, MoveText };
    // The marker and comment of a move as the sink was last told them.
    struct Annotation {
        std::string marker;
        std::string comment;
    };
    // An open variation. It is opened in the sink only when its first move comes, so that an
    // empty one adds nothing.
    struct Variation {
        std::size_t offset = 0; // of its "("
        int line = 0;
        bool opened = false;
        Annotation replaced; // of the move it is an alternative to
        std::string comment; // comments before its first move
        bool commentEndsLine = false;
    };
    // Where a game starts, to read it again.
    struct Mark {
        std::size_t lineEnd, next, pos, symbolEnd;
        bool endOfFile, bracketPushedBack;
        int lineCount;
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
    std::string_view readDelimited(char close);
    std::string_view readString();
    // Parsers.
    Token readTagSection();
    void setTag(std::string_view name, std::string_view value);
    Token readMoveText(PdnGameSink& sink, Token token);
    void enterMove(PdnGameSink& sink, const Token& move, std::string_view marker);
    std::string_view takeGluedMarker();
    std::string_view takeStrengthInParentheses(const Token& open);
    void addComment(PdnGameSink& sink, const Token& comment, bool haveMove);
    void addMarker(PdnGameSink& sink, std::string_view marker);
    void closeVariation(PdnGameSink& sink);
    bool keepVariationAsComment(PdnGameSink& sink, const Token& open);
    bool offerBrokenVariation(const std::string& reason);
    bool isTermination(const Token& token) const;
    bool endsGameHere();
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
    int m_tagOpenLine = 0;            // line of the "[" of the last tag pair begun; 0 before the first
    std::string m_event, m_site, m_date, m_round, m_black, m_white, m_result, m_setUp, m_fen;
    std::string m_resultFromMoveText;

    // Move text.
    std::vector<Variation> m_variations;
    Annotation m_current;               // of the current move
    bool m_lastCommentEndsLine = false; // the token before was a line comment on the current move
    std::vector<PdnNote> m_notes;

    // Keep-going reading of broken variations: the "(" and ")" offsets of the variations of the
    // game being read that are kept as comments.
    bool m_keepGoingRescues = false;
    bool m_sinkFailed = false;
    bool m_retrying = false;
    Mark m_gameStart{};
    struct KeptVariation {
        std::size_t close = 0; // offset of its ")"
        std::string reason;    // the error it gave
    };
    std::map<std::size_t, KeptVariation> m_keptAsComments;
};

} // namespace cb
