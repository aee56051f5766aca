/*
 * Keeps a game and its variations in one flat vector where only the levels express nesting, framed
 * by a root at level 1 and an end entry at level 0. Those two sentinels let level scans stop
 * without bounds checks. Entering a move takes two steps, placeMove and then insert; the other
 * operations splice or walk the same vector. buildMoveText turns the list into text plus one span
 * per entry, which the free functions at the end use to get from offsets to entries and
 * highlights.
 */
#include "gametree.h"

#include <algorithm>
#include <cassert>

namespace cb {

namespace {

// Both tables are indexed by level modulo 3 and must keep the same order, or a variation would
// close with another pair's bracket.
constexpr char OpeningBracket[3] = {'[', '<', '('};
constexpr char ClosingBracket[3] = {']', '>', ')'};

MoveEntry makeMove(int from, int to, int level, NotationMode mode)
{
    MoveEntry e;
    // The casts narrow silently, and a start square of 255 would make the move look like the end
    // entry.
    e.from = static_cast<std::uint8_t>(from);
    e.to = static_cast<std::uint8_t>(to);
    e.level = static_cast<std::uint16_t>(level);
    e.text = MoveString(from, to, mode);
    return e;
}

bool isLeadingTrim(char c)
{
    return c == ' ' || c == '(' || c == '[' || c == '<';
}

bool isTrailingTrim(char c)
{
    return c == ' ' || c == ')' || c == ']' || c == '>';
}

} // namespace

GameTree::GameTree()
{
    clear();
}

void GameTree::clear()
{
    m_entries.clear();
    MoveEntry root;
    // The default is EndFrom, with which isEnd() would be true for the root.
    root.from = 0;
    root.level = 1;
    m_entries.push_back(root);
    m_entries.emplace_back();
}

int GameTree::trunkCount() const
{
    // The root is left out because it has level 1 too.
    return static_cast<int>(std::count_if(m_entries.begin() + 1, m_entries.end() - 1,
                                          [](const MoveEntry& e) { return e.level == 1; }));
}

int GameTree::deepestLevel() const
{
    int deepest = 0;
    for (int i = 1; i <= moveCount(); ++i) deepest = std::max(deepest, level(i));
    return deepest;
}

int GameTree::nextAtOrAbove(int e) const
{
    const int l = level(e);
    int n = e + 1;
    while (level(n) > l) ++n; // the end entry's level 0 stops the walk
    return n;
}

GameTree::Placement GameTree::placeMove(int c, int from, int to) const
{
    const int l = level(c);
    const int n = nextAtOrAbove(c);
    // The line of c ends here, so the move goes in before the next lower-level entry or the end
    // entry.
    if (level(n) != l) return {n, true, l};

    const MoveEntry& cont = entry(n);
    if (cont.from == from && cont.to == to) return {n, false, l};
    int k = n;
    while (level(k) < level(k + 1)) ++k; // down the chain of first moves of n's alternatives
    // With levels 1, 2, 3, 1 from n on, k stops at n + 2 and the new move goes in at n + 3 with
    // level 4.
    return {k + 1, true, level(k) + 1};
}

void GameTree::insert(const Placement& placement, int from, int to, NotationMode mode)
{
    assert(placement.inserted && !isFull());
    m_entries.insert(m_entries.begin() + placement.entry, makeMove(from, to, placement.level, mode));
}

bool GameTree::promote(int e)
{
    if (e <= 0 || e > moveCount()) return false;
    const int l = level(e);
    if (l <= 1) return false;

    // Since l is at least 2, the root stops this walk at the latest. Levels rise by at most one
    // per entry, so the entry before a has level l - 1.
    int a = e; // first move of the variation
    while (level(a - 1) >= l) --a;
    int b = e; // last entry of the variation with everything nested in it
    while (level(b + 1) >= l) ++b;
    const int parent = a - 1;
    // Alternatives written right after the variation's first move are further alternatives to
    // the parent (played from the same position): they must stay directly after the parent.
    int w = a;
    while (w < b && level(w + 1) > l) ++w;
    // The parent's line continuation with everything nested in it.
    int c = b;
    while (level(c + 1) >= l - 1) ++c;

    std::vector<MoveEntry> out;
    out.reserve(m_entries.size());
    auto copyRange = [&](int first, int last, int delta) {
        for (int i = first; i <= last; ++i) {
            MoveEntry moved = m_entries[static_cast<std::size_t>(i)];
            moved.level = static_cast<std::uint16_t>(moved.level + delta);
            out.push_back(std::move(moved));
        }
    };
    // Example: X(1) a(2) b(3) a2(2) Y(1) with e on a2 gives a(1) X(2) b(3) Y(2) a2(1). Here b
    // keeps its level because it now follows X, which has taken the level a had.
    copyRange(0, parent - 1, 0);
    copyRange(a, a, -1);
    copyRange(parent, parent, +1);
    copyRange(a + 1, w, 0);
    copyRange(b + 1, c, +1);
    copyRange(w + 1, b, -1);
    copyRange(c + 1, endEntry(), 0);
    assert(out.size() == m_entries.size());
    m_entries = std::move(out);
    return true;
}

int GameTree::deleteRemainder(int e)
{
    if (e <= 0 || e > moveCount()) return 0;
    const int l = level(e);
    // Alternatives to e go as well, being deeper: with levels 1, 2, 2, 1, deleting entry 1 removes
    // all four, deleting entry 2 removes two.
    int end = e + 1;
    while (level(end) >= l) ++end; // the end entry's level 0 stops the walk
    m_entries.erase(m_entries.begin() + e, m_entries.begin() + end);
    return end - e;
}

std::vector<int> GameTree::pathTo(int t) const
{
    std::vector<int> path;
    int c = 1;
    while (c <= t) {
        int n = c + 1;
        // With levels 1, 2, 3, 2, 1, the path to entry 4 is 2, 4: entry 1 is dropped because its
        // line resumes only at 5, while entry 2 resumes at 4 and is kept. The path to 5 is 1, 5.
        if (level(c) < level(c + 1) && c != t) {
            // Alternatives to c follow it; when t lies among them, c is not on the path.
            n = nextAtOrAbove(c);
            if (n > t) {
                ++c;
                continue;
            }
        }
        path.push_back(c);
        c = n;
    }
    return path;
}

int GameTree::sameEntryIn(int e, const GameTree& other) const
{
    if (e < 0 || e > moveCount()) return -1;
    int at = 0;
    for (const int step : pathTo(e)) {
        const MoveEntry& move = entry(step);
        // The moves that may follow `at` there: its continuation and the first move of each of
        // the continuation's alternatives.
        int k = other.nextAtOrAbove(at);
        // A different level means the line ends at this entry in the other list.
        if (other.level(k) != other.level(at)) return -1;
        while (other.entry(k).from != move.from || other.entry(k).to != move.to) {
            // First moves of alternatives sit in consecutive entries with rising levels; once the
            // level stops rising, none is left to compare.
            if (other.level(k) >= other.level(k + 1)) return -1;
            ++k;
        }
        at = k;
    }
    return at;
}

std::vector<std::string> GameTree::choicesAt(int n) const
{
    // The choice at index i is entry n + i, so an index picked from this list converts directly to
    // an entry number.
    std::vector<std::string> choices{entry(n).text};
    for (int k = n + 1; k <= moveCount() && level(k) > level(k - 1); ++k) choices.push_back(entry(k).text);
    return choices;
}

void GameTree::rebuildTexts(NotationMode mode)
{
    for (int i = 1; i <= moveCount(); ++i) {
        MoveEntry& e = m_entries[static_cast<std::size_t>(i)];
        e.text = MoveString(e.from, e.to, mode);
    }
}

void GameTree::setAnnotation(int e, std::string marker, std::string comment)
{
    MoveEntry& entry = m_entries[static_cast<std::size_t>(e)];
    entry.marker = std::move(marker);
    entry.comment = std::move(comment);
}

MoveText GameTree::buildMoveText(std::string_view information) const
{
    MoveText out;
    std::string& s = out.text;
    s.reserve(information.size() + static_cast<std::size_t>(moveCount()) * 8);
    s.append(information);
    out.spans.resize(m_entries.size());
    out.spans[0] = {0, static_cast<int>(s.size())};

    for (int i = 1; i <= moveCount(); ++i) {
        const MoveEntry& e = entry(i);
        const int start = static_cast<int>(s.size());
        // The first move opens no bracket, as the root before it is also at level 1.
        if (e.level > level(i - 1)) {
            s += OpeningBracket[e.level % 3];
            s += ' ';
        }
        s += e.text;
        s += e.marker;
        if (!e.comment.empty()) {
            s += " {";
            s += e.comment;
            s += '}';
        }
        s += ' ';
        // A level 3 move followed by level 1 closes "] " and then ") ", innermost first; followed
        // by level 2 it closes only "] ".
        const int after = level(i + 1);
        if (e.level > 1 && e.level > after) {
            // The trunk is never closed; at the end entry (level 0) every open variation is.
            for (int k = e.level; k >= std::max(after + 1, 2); --k) {
                s += ClosingBracket[k % 3];
                s += ' ';
            }
        }
        // Each span starts where the previous one ended, brackets included, so the spans cover the
        // text without gaps; entryAtOffset depends on that.
        out.spans[static_cast<std::size_t>(i)] = {start, static_cast<int>(s.size())};
    }
    const int length = static_cast<int>(s.size());
    out.spans.back() = {length, length};
    return out;
}

void GameTree::appendUnchecked(int from, int to, int level, NotationMode mode)
{
    // Inserting before the last element keeps the end entry last.
    m_entries.insert(m_entries.end() - 1, makeMove(from, to, level, mode));
}

int entryAtOffset(const MoveText& text, int offset)
{
    const int end = static_cast<int>(text.spans.size()) - 1;
    for (int i = 0; i < end; ++i) {
        // An empty information text gives entry 0 an empty span, so offset 0 then finds the first
        // move.
        if (text.spans[static_cast<std::size_t>(i)].end > offset) return i;
    }
    return end - 1;
}

TextSpan highlightOf(const MoveText& text, int entry)
{
    TextSpan span = text.spans[static_cast<std::size_t>(entry)];
    // The information text has brackets of its own, which trimming would strip.
    if (entry == 0) return span;
    const std::string& s = text.text;
    while (span.start < span.end && isLeadingTrim(s[static_cast<std::size_t>(span.start)])) ++span.start;
    while (span.end > span.start && isTrailingTrim(s[static_cast<std::size_t>(span.end - 1)])) --span.end;
    return span;
}

} // namespace cb
