#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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
};

// Reads the games of a PDN text one at a time into a PdnGameSink.
//
// The text is read line by line; every line end (CR LF, LF or a lone CR) stands as one carriage
// return, and the line count of the error messages counts the lines read so far. A UTF-8 byte
// order mark at the start is skipped. Tag values and comments reach the sink as UTF-8: a file
// that is valid UTF-8 as a whole is taken as it stands, any other file is read as Latin-1
// (ISO 8859-1), one character per byte, and converted, so one file never mixes the two. Outside
// strings and comments only ASCII belongs to PDN; any other byte is an unrecognised character.
// The end of the file where a token is needed is refused by the step that needed it ("Missing
// right bracket" for a tag value left open to the end, "Result not matching" for move text that
// stops before its result).
//
// The bytes must outlive the reader. Nothing is allocated per character: tokens are views into
// the text, except strings and comments that span lines, which are gathered in a reused buffer.
class PdnReader {
public:
    explicit PdnReader(std::string_view bytes);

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

private:
    struct Token {
        PdnTokenKind kind = PdnTokenKind::EndOfFile;
        std::string_view text;
        int line = 0; // line the token starts in
    };
    enum class Phase { Tags, MoveText };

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
    // Parsers.
    Token readTagSection();
    void setTag(std::string_view name, std::string_view value);
    Token readMoveText(PdnGameSink& sink, Token token);
    void enterMove(PdnGameSink& sink, const Token& move, std::string_view marker);
    std::string_view takeGluedMarker();
    bool isTermination(const Token& token) const;
    void startPosition(PdnGameSink& sink);
    std::string_view toUtf8(std::string_view text);
    void recoverInTags(Token token, bool haveToken);
    void recoverInMoveText(Token token, bool haveToken);

    std::string_view m_bytes;
    bool m_latin1 = false;

    // Character reader: the line held ends at m_lineEnd, which stands for the carriage return
    // that ends it; m_pos past m_lineEnd means the next line must be fetched.
    std::size_t m_lineEnd = 0;
    std::size_t m_next = 0; // first byte of the next line
    std::size_t m_pos = 1;
    bool m_endOfFile = false;
    int m_lineCount = 0;
    std::size_t m_symbolEnd = 0; // where the last symbol ended, for a marker glued to it

    std::string m_gathered;  // strings and comments that span lines
    std::string m_converted; // Latin-1 text converted to UTF-8

    // State of the game being read.
    Phase m_phase = Phase::Tags;
    Token m_failedAt; // token in hand when the game failed
    bool m_haveFailedToken = false;
    bool m_bracketPushedBack = false; // a "[" read by a failed game, kept for the next game
    int m_tagOpenLine = 0;            // line of the "[" of the last tag pair begun; 0 before the first
    std::string m_event, m_site, m_date, m_round, m_black, m_white, m_result, m_setUp, m_fen;
    std::string m_resultFromMoveText;
};

} // namespace cb
