#include "pdnreader.h"

#include "eightbittext.h"
#include "fen.h"
#include "pdngamesink.h"
#include "position.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace cb {

namespace {

constexpr int EndOfText = -1;

// Thrown inside the reader only; readGame turns it into its result.
struct ParseFailure {
    PdnError error;
    bool fromSink = false;
};

constexpr std::string_view SymbolCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_+#=:-/";

constexpr std::array<bool, 256> makeSymbolTable()
{
    std::array<bool, 256> table{};
    for (char c : SymbolCharacters) table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr std::array<bool, 256> SymbolTable = makeSymbolTable();

bool isSymbolCharacter(char c)
{
    return SymbolTable[static_cast<unsigned char>(c)];
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool startsSymbol(int c)
{
    return isDigit(static_cast<char>(c)) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isNumber(std::string_view text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (!isDigit(c)) return false;
    return true;
}

bool isGameResult(std::string_view text)
{
    return text == "1-0" || text == "0-1" || text == "1/2-1/2" || text == "*";
}

// Tag names compare without regard to case; upper is given in capitals.
bool sameName(std::string_view name, std::string_view upper)
{
    if (name.size() != upper.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Line ends of raw file text as the reader gives them: each one a carriage return.
std::string withReaderLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\n' ? '\r' : text[i];
    }
    return out;
}

std::string_view trimmedSpaces(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Several comments at one place make one: joined with a blank, or with a line break for line
// comments on consecutive lines (one comment written line by line). The comment grows in place,
// so that many pieces cost no more than their length.
void joinComment(std::string& comment, std::string_view piece, bool asNextLine)
{
    if (asNextLine) {
        comment += '\r';
        comment += piece;
        return;
    }
    if (comment.empty()) {
        comment = piece;
        return;
    }
    const std::string_view more = trimmedSpaces(piece);
    if (more.empty()) return;
    // The comment so far loses its blanks at both ends (once lost at the start, none come back).
    comment.erase(comment.find_last_not_of(' ') + 1);
    comment.erase(0, comment.find_first_not_of(' '));
    if (!comment.empty()) comment += ' ';
    comment += more;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Whether the "[" at `at` begins a tag pair: blanks, a tag name, blanks and the opening quote of
// its value follow on the same line.
bool beginsTagPair(std::string_view text, std::size_t at)
{
    std::size_t i = at + 1;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i >= text.size() || !startsSymbol(static_cast<unsigned char>(text[i]))) return false;
    while (i < text.size() && isSymbolCharacter(text[i])) ++i;
    while (i < text.size() && isBlank(text[i])) ++i;
    return i < text.size() && text[i] == '"';
}

// Where the line after the one holding `at` starts; a CR LF is one line end.
std::size_t nextLineStart(std::string_view text, std::size_t at)
{
    while (at < text.size() && !isLineEnd(text[at])) ++at;
    if (at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n') return at + 2;
    return std::min(at + 1, text.size());
}

// Whether the line that starts at `line` is blank and the line after it begins with a tag pair:
// where keep-going reading ends a comment that a broken game left open.
bool endsOpenComment(std::string_view text, std::size_t line)
{
    std::size_t i = line;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i >= text.size() || !isLineEnd(text[i])) return false;
    i = nextLineStart(text, i);
    while (i < text.size() && isBlank(text[i])) ++i;
    return i < text.size() && text[i] == '[' && beginsTagPair(text, i);
}

// Whether the "[" at `at` is the first character of its line but blanks, after a blank line.
bool followsBlankLine(std::string_view text, std::size_t at)
{
    std::size_t i = at;
    while (i > 0 && isBlank(text[i - 1])) --i;
    if (i == 0 || !isLineEnd(text[i - 1])) return false;
    std::size_t end = i - 1; // the line end before it
    if (text[end] == '\n' && end > 0 && text[end - 1] == '\r') --end;
    while (end > 0 && isBlank(text[end - 1])) --end;
    return end == 0 || isLineEnd(text[end - 1]);
}

// Where the comment whose text starts at `from` ends (its "}"), as keep-going reading reads it:
// nothing when the end of the text, or a line where an open comment ends, comes first.
std::optional<std::size_t> commentEnd(std::string_view text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '}') return i;
        if (isLineEnd(text[i])) {
            const std::size_t line = nextLineStart(text, i);
            if (endsOpenComment(text, line)) return std::nullopt;
            i = line - 1;
        }
    }
    return std::nullopt;
}

// The marker of a numeric annotation glyph: $1 to $6 are the move strengths of the standard,
// any other stays as written.
std::string_view glyphMarker(std::string_view glyph)
{
    static constexpr std::string_view Strengths[] = {"!", "?", "!!", "??", "!?", "?!"};
    if (glyph.size() == 2 && glyph[1] >= '1' && glyph[1] <= '6') return Strengths[glyph[1] - '1'];
    return glyph;
}

} // namespace

PdnReader::PdnReader(std::string_view bytes) : PdnReader(bytes, lineStart(bytes, 0, 0)) {}

PdnReader::PdnReader(std::string_view bytes, const Place& from)
    : m_bytes(bytes), m_lineEnd(from.lineEnd), m_next(from.next), m_pos(from.pos), m_lineCount(from.lineCount)
{
}

PdnReader::Place PdnReader::lineStart(std::string_view bytes, std::size_t offset, int linesBefore)
{
    Place place;
    place.next = offset == 0 && bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : offset;
    place.lineCount = linesBefore;
    return place;
}

// ---- characters -----------------------------------------------------------------------------

void PdnReader::fetchLine()
{
    if (m_endOfFile) return;
    if (m_next >= m_bytes.size()) {
        m_endOfFile = true;
        return;
    }
    const char* data = m_bytes.data();
    const std::size_t size = m_bytes.size();
    std::size_t end = m_next;
    while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
    m_pos = m_next;
    m_lineEnd = end;
    if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
        m_next = end + 2;
    else
        m_next = end < size ? end + 1 : size;
    ++m_lineCount;
}

int PdnReader::peek()
{
    if (m_pos > m_lineEnd) fetchLine();
    if (m_endOfFile) return EndOfText;
    return m_pos == m_lineEnd ? '\r' : static_cast<unsigned char>(m_bytes[m_pos]);
}

void PdnReader::skipBlanks()
{
    const char* data = m_bytes.data();
    for (;;) {
        if (m_pos > m_lineEnd) {
            fetchLine();
            if (m_endOfFile) return;
            if (m_pos < m_lineEnd && data[m_pos] == '%') { // an escape line, passed whole
                m_pos = m_lineEnd + 1;
                continue;
            }
        }
        while (m_pos < m_lineEnd && (data[m_pos] == ' ' || data[m_pos] == '\t')) ++m_pos;
        if (m_pos < m_lineEnd) return;
        ++m_pos; // the carriage return that ends the line
    }
}

// ---- tokens ---------------------------------------------------------------------------------

// Reads up to the closing character, which is taken too; the end of the file also ends the text.
// A text inside one line is a view into the file; one that spans lines is gathered with a
// carriage return for every line end.
std::string_view PdnReader::readDelimited(char close, bool& cut)
{
    cut = false;
    const char* data = m_bytes.data();
    const std::size_t start = m_pos;
    if (const void* found = std::memchr(data + m_pos, close, m_lineEnd - m_pos)) {
        const std::size_t at = static_cast<const char*>(found) - data;
        m_pos = at + 1;
        return m_bytes.substr(start, at - start);
    }
    m_gathered.assign(data + start, m_lineEnd - start);
    m_gathered += '\r';
    m_pos = m_lineEnd + 1;
    for (;;) {
        fetchLine();
        if (m_endOfFile) return m_gathered;
        if (const void* found = std::memchr(data + m_pos, close, m_lineEnd - m_pos)) {
            const std::size_t at = static_cast<const char*>(found) - data;
            m_gathered.append(data + m_pos, at - m_pos);
            m_pos = at + 1;
            return m_gathered;
        }
        // Keep-going reading: a comment left open ends at the blank line before the next game.
        if (m_keepGoingRescues && close == '}' && endsOpenComment(m_bytes, m_pos)) {
            m_pos = m_lineEnd + 1;
            cut = true;
            return m_gathered;
        }
        m_gathered.append(data + m_pos, m_lineEnd - m_pos);
        m_gathered += '\r';
        m_pos = m_lineEnd + 1;
    }
}

// A tag value up to its closing quote, with \" and \\ standing for the character after the
// backslash; any other backslash is an ordinary character. Like readDelimited otherwise, except
// that keep-going reading ends a string at the end of its line (cut).
std::string_view PdnReader::readString(bool& cut)
{
    cut = false;
    const char* data = m_bytes.data();
    const std::size_t start = m_pos;
    std::size_t i = m_pos;
    while (i < m_lineEnd && data[i] != '"' && data[i] != '\\') ++i;
    if (i < m_lineEnd && data[i] == '"') {
        m_pos = i + 1;
        return m_bytes.substr(start, i - start);
    }
    if (i == m_lineEnd) {
        if (!m_keepGoingRescues) return readDelimited('"', cut);
        m_pos = m_lineEnd;
        cut = true;
        return m_bytes.substr(start, m_lineEnd - start);
    }
    m_escaped.assign(data + start, i - start);
    m_pos = i;
    for (;;) {
        if (m_pos > m_lineEnd) {
            fetchLine();
            if (m_endOfFile) return m_escaped;
        }
        if (m_pos == m_lineEnd) {
            if (m_keepGoingRescues) {
                cut = true;
                return m_escaped;
            }
            m_escaped += '\r';
            ++m_pos;
            continue;
        }
        const char c = data[m_pos++];
        if (c == '"') return m_escaped;
        if (c == '\\' && m_pos < m_lineEnd && (data[m_pos] == '"' || data[m_pos] == '\\')) {
            m_escaped += data[m_pos++];
            continue;
        }
        m_escaped += c;
    }
}

// Reads the next token, or leaves an unrecognised character unread and returns false. At the
// end of the file the token is EndOfFile, which every parser step refuses with its own error.
bool PdnReader::tryReadToken(Token& token)
{
    if (m_bracketPushedBack) {
        m_bracketPushedBack = false;
        token = {PdnTokenKind::OpenBracket, m_bytes.substr(m_pushedBackAt, 1), m_lineCount};
        return true;
    }
    skipBlanks();
    token.line = m_lineCount;
    token.lineComment = false;
    token.unclosed = false;
    const int c = peek();
    const char* data = m_bytes.data();
    switch (c) {
    case EndOfText:
        token.kind = PdnTokenKind::EndOfFile;
        token.text = {};
        return true;
    case '"':
        ++m_pos;
        token.kind = PdnTokenKind::String;
        token.text = readString(token.unclosed);
        break;
    case '.':
    case '*':
    case '[':
    case ']':
    case '(':
    case ')':
    case '<':
    case '>': {
        static constexpr std::string_view Singles = ".*[]()<>";
        static constexpr PdnTokenKind Kinds[] = {
            PdnTokenKind::Period,       PdnTokenKind::Asterisk,        PdnTokenKind::OpenBracket,
            PdnTokenKind::CloseBracket, PdnTokenKind::OpenParenthesis, PdnTokenKind::CloseParenthesis,
            PdnTokenKind::OpenAngle,    PdnTokenKind::CloseAngle};
        token.kind = Kinds[Singles.find(static_cast<char>(c))];
        token.text = m_bytes.substr(m_pos, 1);
        ++m_pos;
        break;
    }
    case '$': {
        const std::size_t start = m_pos++;
        while (m_pos < m_lineEnd && isDigit(data[m_pos])) ++m_pos;
        token.kind = PdnTokenKind::AnnotationGlyph;
        token.text = m_bytes.substr(start, m_pos - start);
        break;
    }
    case ';':
        ++m_pos;
        token.kind = PdnTokenKind::Comment;
        token.lineComment = true;
        token.text = m_bytes.substr(m_pos, m_lineEnd - m_pos);
        m_pos = m_lineEnd + 1; // the carriage return is taken too
        break;
    case '{':
        ++m_pos;
        token.kind = PdnTokenKind::Comment;
        token.text = readDelimited('}', token.unclosed);
        break;
    default: {
        if (!startsSymbol(c)) return false;
        // A symbol never spans lines: the carriage return is no symbol character.
        const std::size_t start = m_pos;
        while (m_pos < m_lineEnd && isSymbolCharacter(data[m_pos])) ++m_pos;
        token.kind = PdnTokenKind::Symbol;
        token.text = m_bytes.substr(start, m_pos - start);
        m_symbolEnd = m_pos;
        break;
    }
    }
    skipBlanks();
    return true;
}

PdnReader::Token PdnReader::readToken()
{
    Token token;
    if (!tryReadToken(token)) {
        m_haveFailedToken = false;
        throw ParseFailure{{"Unrecognised character", PdnError::Base}};
    }
    if (token.unclosed && token.kind == PdnTokenKind::Comment) {
        // Reading goes on after it, at the next game.
        m_failedAt = token;
        m_haveFailedToken = true;
        throw ParseFailure{{"A comment is not closed", PdnError::Base, false, false, token.line}};
    }
    return token;
}

PdnReader::Token PdnReader::readTokenSkippingComments()
{
    Token token = readToken();
    while (token.kind == PdnTokenKind::Comment) token = readToken();
    return token;
}

// Used only to move past a failed game: an unrecognised character is skipped.
PdnReader::Token PdnReader::readLenientToken()
{
    Token token;
    while (!tryReadToken(token)) ++m_pos;
    return token;
}

bool PdnReader::atEnd()
{
    if (m_bracketPushedBack) return false;
    for (;;) {
        skipBlanks();
        const int c = peek();
        if (c == EndOfText) return true;
        if (c != '{' && c != ';') return false;
        Token comment;
        tryReadToken(comment);
    }
}

// ---- parsers --------------------------------------------------------------------------------

namespace {

[[noreturn]] void raise(std::string message, int number = PdnError::Base, bool fatal = false)
{
    throw ParseFailure{{std::move(message), number, fatal}};
}

// An error whose text names the line given, not the lines read so far.
[[noreturn]] void raiseInLine(std::string message, int line)
{
    throw ParseFailure{{std::move(message), PdnError::Base, false, false, line}};
}

int expected(PdnTokenKind kind)
{
    return PdnError::Base + static_cast<int>(kind);
}

// An error of the sink ends the game like a parse error; it is never a fault of the text.
void check(const SinkError& error)
{
    if (error) throw ParseFailure{{error->message, PdnError::Base, error->fatal}, true};
}

bool isResultToken(PdnTokenKind kind, std::string_view text)
{
    return kind == PdnTokenKind::Asterisk || (kind == PdnTokenKind::Symbol && isGameResult(text));
}

// A piece of the file quoted in a message: cut short (at a character boundary) when long, so
// that a damaged file cannot make a message of megabytes.
std::string quotedPart(std::string_view text)
{
    constexpr std::size_t Shown = 60;
    if (text.size() <= Shown) return std::string(text);
    std::size_t cut = Shown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

const std::string MaxTextText = std::to_string(PdnReader::MaxTextBytes);

// A tag value or a comment of the file: a NUL would cut the text wherever it is shown, and no
// real file holds a text of the limit's length, so both end the game.
void checkFileText(std::string_view text, const std::string& what)
{
    if (text.size() > PdnReader::MaxTextBytes) raise(what + " is longer than " + MaxTextText + " bytes");
    if (text.find('\0') != std::string_view::npos) raise(what + " holds a NUL character");
}

// joinComment for the texts of the file, which are checked first; the joined comment of one
// move is held to the same limit as each of its pieces.
void joinFileComment(std::string& comment, std::string_view piece, bool asNextLine)
{
    checkFileText(piece, "A comment");
    joinComment(comment, piece, asNextLine);
    if (comment.size() > PdnReader::MaxTextBytes)
        raise("The comments of one move are longer than " + MaxTextText + " bytes");
}

} // namespace

void PdnReader::setTag(std::string_view name, std::string_view rawValue)
{
    const std::string_view value = utf8OrWindows1252(rawValue, m_decoded);
    if (sameName(name, "EVENT")) {
        m_event = value;
    } else if (sameName(name, "SITE")) {
        m_site = value;
    } else if (sameName(name, "DATE")) {
        m_date = value;
    } else if (sameName(name, "ROUND")) {
        m_round = value;
    } else if (sameName(name, "BLACK")) {
        m_black = value;
    } else if (sameName(name, "WHITE")) {
        m_white = value;
    } else if (sameName(name, "RESULT")) {
        if (!isGameResult(value)) raise("Invalid result", expected(PdnTokenKind::String));
        m_result = value;
    } else if (sameName(name, "SETUP")) { // also the "Setup" of real files
        m_setUp = value;
    } else if (sameName(name, "FEN")) {
        m_fen = value;
    }
}

PdnReader::Token PdnReader::readTagSection()
{
    m_phase = Phase::Tags;
    Token token = readTokenSkippingComments();
    while (token.kind == PdnTokenKind::OpenBracket) {
        m_tagOpenLine = token.line;
        m_failedAt = token;
        Token name = readTokenSkippingComments();
        m_failedAt = name;
        if (name.kind != PdnTokenKind::Symbol) raise("Missing tag name", expected(PdnTokenKind::Symbol));
        Token value = readTokenSkippingComments();
        m_failedAt = value;
        if (value.kind != PdnTokenKind::String) raise("Missing tag value", expected(PdnTokenKind::String));
        if (value.unclosed) raiseInLine("The " + quotedPart(name.text) + " tag value is not closed", value.line);
        checkFileText(value.text, "The " + quotedPart(name.text) + " tag value");
        setTag(name.text, value.text);
        Token close = readTokenSkippingComments();
        m_failedAt = close;
        if (close.kind != PdnTokenKind::CloseBracket)
            raise("Missing right bracket", expected(PdnTokenKind::CloseBracket));
        token = readTokenSkippingComments();
        m_failedAt = token;
    }
    m_phase = Phase::MoveText;
    return token;
}

// A game with tags SetUp (or Setup) and FEN starts from that position, so that its moves can be
// entered; a SetUp of "0" says the FEN is not meant. A FEN alone also sets the game up, as the
// ballot files write it.
void PdnReader::startPosition(PdnGameSink& sink)
{
    if (m_fen.empty() || trimmed(m_setUp) == "0") return;
    Position start;
    if (auto error = parseFen(m_fen, start)) raise("Invalid FEN tag \"" + quotedPart(m_fen) + "\": " + *error);
    if (auto error = positionLimitsError(start)) raise("Invalid FEN tag \"" + quotedPart(m_fen) + "\": " + *error);
    check(sink.setStartPosition(start));
}

bool PdnReader::isTermination(const Token& token) const
{
    // Without a Result tag any of the four results ends the game; otherwise only the tag's own.
    if (m_result.empty())
        return token.kind == PdnTokenKind::Asterisk ||
               (token.kind == PdnTokenKind::Symbol && isGameResult(token.text));
    if (token.kind == PdnTokenKind::Asterisk) return m_result == "*";
    return token.kind == PdnTokenKind::Symbol && token.text == m_result;
}

// After a result token: true when the next game or the end of the file follows, so that a
// result other than the tag's is the game's end and not a stray mark in the move text.
bool PdnReader::endsGameHere()
{
    if (m_bracketPushedBack) return true;
    const int c = peek();
    return c == EndOfText || c == '[';
}

// The export writes a move's marker directly after it ("11-15!", "9-14?!"); one or two of "!"
// and "?" glued to the move are read as its marker instead of ending the game.
std::string_view PdnReader::takeGluedMarker()
{
    if (m_pos != m_symbolEnd || m_pos >= m_lineEnd) return {};
    const std::size_t start = m_pos;
    const char* data = m_bytes.data();
    while (m_pos < m_lineEnd && m_pos - start < 2 && (data[m_pos] == '!' || data[m_pos] == '?')) ++m_pos;
    const std::string_view marker = m_bytes.substr(start, m_pos - start);
    if (!marker.empty()) skipBlanks();
    return marker;
}

// A move strength in parentheses ("19-23(!?)"): the "(" just read directly followed by "!" and
// "?" only and a ")" on the same line. Taken whole; empty (nothing read) otherwise.
std::string_view PdnReader::takeStrengthInParentheses(const Token& open)
{
    const std::size_t at = static_cast<std::size_t>(open.text.data() - m_bytes.data());
    if (m_pos != at + 1 || m_pos > m_lineEnd) return {};
    const char* data = m_bytes.data();
    std::size_t end = m_pos;
    while (end < m_lineEnd && (data[end] == '!' || data[end] == '?')) ++end;
    if (end == m_pos || end >= m_lineEnd || data[end] != ')') return {};
    const std::string_view strength = m_bytes.substr(m_pos, end - m_pos);
    m_pos = end + 1;
    skipBlanks();
    return strength;
}

// A multiple capture written with every landing square (11x18x25) is entered from its first
// square to its last: the board takes a move as its start and final landing square, and the
// first two squares alone are an incomplete capture that the rules refuse. The separator is not
// looked at, since real files write "x" for plain steps and "-" for captures.
void PdnReader::enterMove(PdnGameSink& sink, const Token& move, std::string_view marker)
{
    int squares[2] = {0, 0};
    int runs = 0;
    const std::string_view text = move.text;
    for (std::size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            ++i;
            continue;
        }
        int value = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            if (value < 1000) value = value * 10 + (text[i] - '0');
        squares[runs == 0 ? 0 : 1] = value;
        ++runs;
    }
    const int from = squares[0];
    const int to = runs > 1 ? squares[1] : 0;
    if (from < 1 || from > 32 || to < 1 || to > 32) raise("Invalid move");

    // The first move of a variation opens it: only now is it sure not to be empty. The move it
    // is an alternative to is told its annotation once the sink stands on it again.
    std::string comment;
    if (!m_variations.empty() && !m_variations.back().opened) {
        Variation& variation = m_variations.back();
        check(sink.openVariation());
        ++m_sinkSteps;
        variation.opened = true;
        variation.touchedBeforeOpening = m_annotationEdits != variation.annotationEdits;
        variation.replaced = std::move(m_current);
        variation.replacedToTell = m_annotationToTell;
        m_annotationToTell = false;
        comment = std::move(variation.comment);
    } else {
        tellAnnotation(sink); // the move before is complete
    }
    const MoveOutcome outcome = sink.enterMove(from, to);
    ++m_sinkSteps;
    check(outcome.error);
    if (!outcome.made) raise("Illegal move (" + quotedPart(move.text) + ")");
    m_current = {std::string(marker), std::move(comment)};
    ++m_annotationEdits;
    m_annotationToTell = !m_current.marker.empty() || !m_current.comment.empty();
}

void PdnReader::annotationChanged()
{
    ++m_annotationEdits;
    m_annotationToTell = true;
}

// The sink hears a move's marker and comment once it has them whole, while it stands on the move:
// before the next move of its line, before a variation of a move after it is closed, before the
// information; however many pieces and variations they are gathered over. A reading that has
// left moves behind is read again, so its sink hears nothing more.
void PdnReader::tellAnnotation(PdnGameSink& sink)
{
    if (!m_annotationToTell) return;
    m_annotationToTell = false;
    if (!m_leftBehind) check(sink.annotate(m_current.marker, m_current.comment));
}

void PdnReader::addMarker(std::string_view marker)
{
    m_current.marker += marker;
    annotationChanged();
}

// A comment belongs to the move before it, also after a ")" (the move the variation was an
// alternative to); before the first move of a variation it waits for that move. Before the
// first move of the game it is dropped.
void PdnReader::addComment(const Token& token)
{
    const std::string_view text = utf8OrWindows1252(token.text, m_decoded);
    if (!m_variations.empty() && !m_variations.back().opened) {
        Variation& variation = m_variations.back();
        joinFileComment(variation.comment, text, variation.commentEndsLine && token.lineComment);
        variation.commentEndsLine = token.lineComment;
        return;
    }
    if (!m_haveMove) return;
    joinFileComment(m_current.comment, text, m_lastCommentEndsLine && token.lineComment);
    m_lastCommentEndsLine = token.lineComment;
    annotationChanged();
}

void PdnReader::closeVariation(PdnGameSink& sink)
{
    Variation variation = std::move(m_variations.back());
    m_variations.pop_back();
    if (variation.opened) {
        tellAnnotation(sink);
        check(sink.closeVariation());
        ++m_sinkSteps;
        m_current = std::move(variation.replaced);
        ++m_annotationEdits;
        m_annotationToTell = variation.replacedToTell;
    } else if (!variation.comment.empty()) {
        // An empty variation adds nothing but its comments, which go to the move before it.
        joinFileComment(m_current.comment, variation.comment, false);
        annotationChanged();
    }
}

// Keep-going reading: a variation found broken on an earlier reading of this game is passed
// over and its text becomes a comment on the move before it.
bool PdnReader::keepVariationAsComment(const Token& open)
{
    if (m_keptAsComments.empty()) return false;
    const std::size_t at = static_cast<std::size_t>(open.text.data() - m_bytes.data());
    if (m_keptAsComments.count(at) == 0) return false;
    keepAsComment(at, open.line);
    return true;
}

// The text of the kept variation whose "(" is at `open` as a comment on the current move, and
// the reading on after its ")".
void PdnReader::keepAsComment(std::size_t open, int line)
{
    const KeptVariation& kept = m_keptAsComments.at(open);
    const std::size_t close = kept.close;
    const std::string text = withReaderLineEnds(m_bytes.substr(open + 1, close - open - 1));
    joinFileComment(m_current.comment, trimmed(utf8OrWindows1252(text, m_decoded)), false);
    annotationChanged();
    m_notes.push_back(
        {"Imported with notes: a variation that could not be read (" + kept.reason + ") is kept as a comment",
         line, true});
    skipTo(close);
}

void PdnReader::skipTo(std::size_t close)
{
    while (close >= m_lineEnd && !m_endOfFile) fetchLine();
    m_pos = close + 1;
    skipBlanks();
}

PdnReader::Token PdnReader::readMoveText(PdnGameSink& sink, Token token)
{
    m_variations.clear();
    m_current = {};
    m_annotationToTell = false;
    m_lastCommentEndsLine = false;
    m_haveMove = false;
    m_resultSeen = false;
    m_lastMoveLine = token.line;
    m_keepPending = false;
    // Keep-going reading: a variation found broken is kept as a comment where it stands, and
    // the reading goes on after its ")" (offerBrokenVariation), once for each such variation.
    for (;;) {
        try {
            if (m_keepPending) {
                m_keepPending = false;
                keepBrokenVariation(sink);
                token = readToken();
            }
            return readMoves(sink, token);
        } catch (ParseFailure& failure) {
            if (failure.fromSink || !offerBrokenVariation(failure.error)) throw;
            m_keepPending = true;
        }
    }
}

PdnReader::Token PdnReader::readMoves(PdnGameSink& sink, Token token)
{
    for (;;) {
        m_failedAt = token;
        if (token.kind == PdnTokenKind::Comment) {
            addComment(token);
            token = readToken();
            continue;
        }
        m_lastCommentEndsLine = false;
        if (token.kind == PdnTokenKind::OpenParenthesis && m_haveMove) {
            if (const std::string_view strength = takeStrengthInParentheses(token); !strength.empty()) {
                addMarker(strength);
            } else if (!keepVariationAsComment(token)) {
                Variation variation;
                variation.offset = static_cast<std::size_t>(token.text.data() - m_bytes.data());
                variation.line = token.line;
                variation.after = mark();
                variation.sinkSteps = m_sinkSteps;
                variation.annotationEdits = m_annotationEdits;
                variation.notesBefore = m_notes.size();
                m_variations.push_back(std::move(variation));
            }
            token = readToken();
            continue;
        }
        if (token.kind == PdnTokenKind::CloseParenthesis) {
            if (m_variations.empty()) raise("Extra closing bracket");
            closeVariation(sink);
            token = readToken();
            continue;
        }
        if (token.kind == PdnTokenKind::AnnotationGlyph && m_haveMove && token.text.size() > 1) {
            addMarker(glyphMarker(token.text));
            token = readToken();
            continue;
        }
        if (isTermination(token)) {
            m_resultSeen = true;
            if (m_result.empty()) m_resultFromMoveText = token.text;
            break;
        }
        if (isResultToken(token.kind, token.text) && endsGameHere()) {
            // The PDN standard's own example closes a drawn game with "*": the tag holds.
            m_notes.push_back({"The Result tag \"" + m_result + "\" differs from the result " +
                                   std::string(token.text) +
                                   " that ends the move text; the tag's result is kept",
                               token.line, false});
            m_resultSeen = true;
            break;
        }
        if (token.kind != PdnTokenKind::Symbol) break;
        if (isNumber(token.text)) {
            token = readToken();
            m_failedAt = token;
            if (token.kind != PdnTokenKind::Period) raise("Missing period", expected(PdnTokenKind::Period));
            do token = readToken();
            while (token.kind == PdnTokenKind::Period);
            while (token.kind == PdnTokenKind::Comment) token = readToken();
            m_failedAt = token;
        }
        const std::string_view marker =
            token.kind == PdnTokenKind::Symbol ? takeGluedMarker() : std::string_view{};
        enterMove(sink, token, marker);
        m_haveMove = true;
        m_lastMoveLine = token.line;
        token = readToken();
    }
    m_failedAt = token;
    if (!m_variations.empty()) raise(std::to_string(m_variations.size()) + " closing bracket(s) missing");
    // Keep-going reading: some files write no result at all, the moves running on to the next
    // game's tags or to the end of the file; such a game keeps its tag's result.
    const bool endsWithoutResult = (token.kind == PdnTokenKind::OpenBracket && startsTagPair(token)) ||
                                   token.kind == PdnTokenKind::EndOfFile;
    if (!m_resultSeen && m_keepGoingRescues && m_haveMove && endsWithoutResult) {
        m_notes.push_back({std::string("Imported with notes: the move text ends without a result") +
                               (m_result.empty() ? "" : "; the Result tag's result is kept"),
                           m_lastMoveLine, true});
        if (token.kind == PdnTokenKind::OpenBracket) pushBack(token);
        m_resultSeen = true;
    }
    if (!m_resultSeen) raise("Result not matching");
    return token;
}

PdnReader::Mark PdnReader::mark() const
{
    return {m_lineEnd, m_next, m_pos, m_symbolEnd, m_pushedBackAt, m_endOfFile, m_bracketPushedBack, m_lineCount};
}

void PdnReader::rewind(const Mark& mark)
{
    m_lineEnd = mark.lineEnd;
    m_next = mark.next;
    m_pos = mark.pos;
    m_symbolEnd = mark.symbolEnd;
    m_pushedBackAt = mark.pushedBackAt;
    m_endOfFile = mark.endOfFile;
    m_bracketPushedBack = mark.bracketPushedBack;
    m_lineCount = mark.lineCount;
}

// After a failure of the text inside a variation (not of the sink): when the innermost open
// variation has its closing ")" before the next tag pair, it is to be kept as a comment
// (keepBrokenVariation). A comment inside it ends as keep-going reading ends comments, so that
// the ")" found is never one of a later game.
bool PdnReader::offerBrokenVariation(const PdnError& error)
{
    if (!m_keepGoingRescues || m_phase != Phase::MoveText || m_variations.empty()) return false;
    if (m_variations.size() > MaxKeptDepth) return false;
    const std::size_t open = m_variations.back().offset;
    if (m_keptAsComments.count(open) != 0) return false;
    const std::string_view text = m_bytes;
    int depth = 1;
    std::size_t i = open + 1;
    for (; i < text.size() && depth > 0; ++i) {
        const char c = text[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == '[') {
            if (beginsTagPair(text, i)) return false;
        } else if (c == '{') {
            const std::optional<std::size_t> end = commentEnd(text, i + 1);
            if (!end) return false;
            i = *end;
        }
    }
    if (depth > 0) return false;
    m_keptAsComments[open] = {i - 1, error.message};
    m_keptFor = error;
    return true;
}

// The innermost open variation, offered above, becomes a comment on the move before it, and the
// reading goes on after its ")". The sink drops what was entered in it. Where that leaves the
// game otherwise than it was at the "(" (a sink that cannot drop, the move's annotation touched,
// a variation inside it kept by the sink), the game is read again once this reading ends, with
// every variation kept so far kept as a comment from the start (readGame); the last reading
// cannot do that, and the game fails with the variation's error.
void PdnReader::keepBrokenVariation(PdnGameSink& sink)
{
    Variation variation = std::move(m_variations.back());
    m_variations.pop_back();
    bool asBefore = !variation.opened && m_sinkSteps == variation.sinkSteps &&
                    m_annotationEdits == variation.annotationEdits;
    if (variation.opened) {
        if (sink.dropVariation()) {
            m_sinkSteps = variation.sinkSteps;
            asBefore = !variation.touchedBeforeOpening;
        } else {
            check(sink.closeVariation());
            ++m_sinkSteps;
        }
        m_current = std::move(variation.replaced);
        ++m_annotationEdits;
        m_annotationToTell = variation.replacedToTell;
    }
    if (!asBefore) {
        if (m_reading >= MaxReadings) throw ParseFailure{m_keptFor};
        m_leftBehind = true;
    }
    // A result read inside it ended nothing.
    if (m_resultSeen) {
        m_resultSeen = false;
        m_resultFromMoveText.clear();
    }
    m_lastCommentEndsLine = false;
    // The notes of variations kept inside it go: their text is in its own.
    m_notes.resize(variation.notesBefore);
    rewind(variation.after);
    keepAsComment(variation.offset, variation.line);
}

// Keep-going reading: the reading that left moves behind ends here, and the game is read again.
PdnError PdnReader::readAgain()
{
    rewind(m_gameStart);
    m_retrying = true;
    PdnError again;
    again.retry = true;
    return again;
}

std::optional<PdnError> PdnReader::readGame(PdnGameSink& sink)
{
    if (!m_retrying) {
        m_keptAsComments.clear();
        m_gameStart = mark();
        m_reading = 0;
    }
    m_retrying = false;
    ++m_reading;
    m_leftBehind = false;
    // Every game starts with empty tag values, so a game never takes a tag from the one before.
    for (std::string* tag : {&m_event, &m_site, &m_date, &m_round, &m_black, &m_white, &m_result, &m_setUp,
                             &m_fen, &m_resultFromMoveText})
        tag->clear();
    m_notes.clear();
    m_tagOpenLine = 0;
    m_haveFailedToken = true;
    m_failedAt = {};
    try {
        Token token = readTagSection();
        startPosition(sink);
        readMoveText(sink, token);
        if (m_leftBehind) return readAgain();
        tellAnnotation(sink);
        // The information goes last, so a game that fails adds no players, events or sites.
        check(sink.importInformation({m_black, m_white, m_result.empty() ? m_resultFromMoveText : m_result,
                                      m_date, m_event + " - " + m_round, m_site}));
        return std::nullopt;
    } catch (ParseFailure& failure) {
        if (m_leftBehind && !failure.error.fatal) return readAgain();
        return std::move(failure.error);
    }
}

bool PdnReader::startsTagPair(const Token& bracket) const
{
    return beginsTagPair(m_bytes, static_cast<std::size_t>(bracket.text.data() - m_bytes.data()));
}

void PdnReader::pushBack(const Token& bracket)
{
    m_bracketPushedBack = true;
    m_pushedBackAt = static_cast<std::size_t>(bracket.text.data() - m_bytes.data());
}

// ---- moving past a failed game --------------------------------------------------------------
//
// A failed game is skipped up to the first point where the next game can start: after its own
// result (the Result tag's value; any of the four results when it had none), or before the next
// "[" that begins a tag pair, whichever comes first (a "[" that begins none is stray text of the
// failed game). A failure inside the tag section first passes the rest of that section: tokens
// of the broken tag pair on its own line and further tag pairs belong to the failed game, and
// the move text starts with the first token outside them; a tag pair that begins a line after a
// blank line, though, is the next game's. So a broken game never leaves its later tags or its
// moves behind to be read as a game of their own, and a following game on the same line as the
// failed game's result ("0-1[Event ...") is kept. A comment or string that keep-going reading
// cut short has left the reader just before the next game.

void PdnReader::skipFailedGame()
{
    if (m_phase == Phase::Tags)
        recoverInTags(m_failedAt, m_haveFailedToken);
    else
        recoverInMoveText(m_failedAt, m_haveFailedToken);
}

void PdnReader::recoverInTags(Token token, bool haveToken)
{
    // Before the game's first tag pair nothing of it has been read: what follows up to the next
    // "[" is stray text, and that "[" starts the game.
    if (m_tagOpenLine == 0) {
        recoverInMoveText(token, haveToken);
        return;
    }
    bool insideTag = true;
    int tagLine = m_tagOpenLine;
    if (!haveToken) token = readLenientToken();
    for (;;) {
        if (token.kind == PdnTokenKind::EndOfFile) return;
        const bool tagPair = token.kind == PdnTokenKind::OpenBracket && startsTagPair(token);
        if (tagPair && followsBlankLine(m_bytes, static_cast<std::size_t>(token.text.data() - m_bytes.data()))) {
            pushBack(token);
            return;
        }
        if (tagPair) {
            insideTag = true;
            tagLine = token.line;
        } else if (token.kind == PdnTokenKind::CloseBracket) {
            insideTag = false;
        } else if (!insideTag || token.line != tagLine) {
            recoverInMoveText(token, true);
            return;
        }
        token = readLenientToken();
    }
}

void PdnReader::recoverInMoveText(Token token, bool haveToken)
{
    if (!haveToken) token = readLenientToken();
    for (;;) {
        if (token.kind == PdnTokenKind::EndOfFile || isTermination(token)) return;
        if (token.kind == PdnTokenKind::OpenBracket && startsTagPair(token)) {
            pushBack(token);
            return;
        }
        token = readLenientToken();
    }
}

} // namespace cb
