/*
 * Names draughts openings by looking up the positions of a game, and keeps the opening numbers of
 * a library's games up to date. A tab-separated text is read into a list with two indexes, by
 * number and by position. Open documents, stored record texts and the library pass look their
 * positions up there, and the last named one wins. A walk along a line stops once either side has
 * too few pieces for a named position. The library pass stores missing names first, then fills
 * empty opening columns in batches, each in its own transaction.
 */
#include "openingnames.h"
#include "libraryopenings.h"

#include "database.h"
#include "fen.h"
#include "gamedocument.h"
#include "libraryfile.h"
#include "movegen.h"
#include "positioncodes.h"
#include "recordtext.h"
#include "squares.h"
#include "transaction.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <bit>
#include <charconv>
#include <map>
#include <vector>

namespace cb {
namespace {

// Empty fields are kept, so a line that ends in a tab has an empty last field. The parts are views
// into line and last only as long as its text.
std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t tab = line.find('\t', at);
        parts.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos) return parts;
        at = tab + 1;
    }
}

int pieces(std::uint32_t bits)
{
    return std::popcount(bits);
}

} // namespace

std::size_t OpeningNames::PositionHash::operator()(const Position& p) const
{
    std::size_t h = p.black;
    h = h * 1000003u ^ p.white;
    h = h * 1000003u ^ p.kings;
    return h * 31u + static_cast<std::size_t>(p.side);
}

const OpeningNames& OpeningNames::standard()
{
    static const OpeningNames names = [] {
        // A file that cannot be opened gives an empty text and so an empty table, as does a text
        // that fromText() refuses. Lookups then find nothing.
        QFile file(QStringLiteral(":/library/openingnames.txt"));
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return fromText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())))
            .value_or(OpeningNames());
    }();
    return names;
}

std::optional<OpeningNames> OpeningNames::fromText(std::string_view text, std::string* problem)
{
    OpeningNames names;
    const auto fail = [&](std::string why) -> std::optional<OpeningNames> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    int lineNumber = 0;
    for (std::size_t at = 0; at < text.size();) {
        // The last line may lack its line break: find() then gives npos, the minimum makes that
        // the text's end, and the loop stops after it.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string_view> parts = fields(line);
        const std::string where = "line " + std::to_string(lineNumber);
        if (parts.size() != 4) return fail(where + " has not four fields");
        NamedOpening opening;
        const auto [ptr, ec] = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), opening.id);
        // The whole field must be read as the number: "12x" stops before the end, and a number too
        // large for an int sets ec.
        if (ec != std::errc() || ptr != parts[0].data() + parts[0].size() || opening.id < 1)
            return fail(where + ": the number is not a whole number above 0");
        if (parts[1].empty()) return fail(where + " names nothing");
        opening.name = QString::fromUtf8(parts[1].data(), static_cast<qsizetype>(parts[1].size()));
        if (const auto error = parseFen(parts[2], opening.position)) return fail(where + ": " + *error);
        opening.moves = std::string(parts[3]);
        if (names.m_byId.count(opening.id) > 0) return fail(where + ": the number comes twice");
        if (names.m_byPosition.count(opening.position) > 0) return fail(where + ": the position comes twice");
        // Both maps keep the index the opening is about to get, so they are filled before
        // push_back(). Indexes stay right when the vector grows and moves its elements, where
        // pointers would not.
        names.m_byId.emplace(opening.id, names.m_openings.size());
        names.m_byPosition.emplace(opening.position, names.m_openings.size());
        names.m_openings.push_back(std::move(opening));
    }
    if (!names.m_openings.empty()) {
        names.m_fewestBlack = 12;
        names.m_fewestWhite = 12;
        // The two minimums are taken apart and may come from different openings: 11 black against
        // 10 white and 9 against 12 give 9 and 10. The test in mayStillReach() is therefore loose,
        // but it never rules out a position that can still be named.
        for (const NamedOpening& o : names.m_openings) {
            names.m_fewestBlack = std::min(names.m_fewestBlack, pieces(o.position.black));
            names.m_fewestWhite = std::min(names.m_fewestWhite, pieces(o.position.white));
        }
    }
    return names;
}

const NamedOpening* OpeningNames::at(const Position& position) const
{
    const auto found = m_byPosition.find(position);
    return found == m_byPosition.end() ? nullptr : &m_openings[found->second];
}

const NamedOpening* OpeningNames::byId(int id) const
{
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : &m_openings[found->second];
}

const NamedOpening* OpeningNames::deepest(std::span<const Position> line) const
{
    const NamedOpening* deepest = nullptr;
    for (const Position& p : line) {
        // A position that fails this test has too few pieces to be named itself, so stopping
        // before the lookup loses nothing.
        if (!mayStillReach(p)) break;
        if (const NamedOpening* named = at(p)) deepest = named;
    }
    return deepest;
}

bool OpeningNames::mayStillReach(const Position& position) const
{
    // An empty table leaves both minimums at 0, which every position would meet, so it is ruled
    // out first.
    return !m_openings.empty() && pieces(position.black) >= m_fewestBlack &&
           pieces(position.white) >= m_fewestWhite;
}

const NamedOpening* openingOfGame(const GameDocument& doc)
{
    const std::vector<Position>& after = doc.positionsAfter();
    const GameTree& moves = doc.moves();
    // The first element is the position before any move; the element at e is the one after entry
    // e. Entries of another level than 1 belong to variations and are left out.
    std::vector<Position> line{after.front()};
    for (int e = 1; e <= moves.moveCount() && static_cast<std::size_t>(e) < after.size(); ++e)
        if (moves.level(e) == 1) line.push_back(after[static_cast<std::size_t>(e)]);
    return OpeningNames::standard().deepest(line);
}

const NamedOpening* openingOfPath(const GameDocument& doc)
{
    const std::vector<Position>& after = doc.positionsAfter();
    std::vector<Position> line{after.front()};
    for (const int e : doc.path())
        if (e > 0 && static_cast<std::size_t>(e) < after.size()) line.push_back(after[static_cast<std::size_t>(e)]);
    return OpeningNames::standard().deepest(line);
}

std::optional<int> openingOfRecord(std::string_view record)
{
    RecordParts parts;
    if (parseRecordText(record, parts)) return std::nullopt;
    const OpeningNames& names = OpeningNames::standard();
    Position p = parts.startSide == StandardStartSide ? Position::standardStart()
                                                      : decode(parts.startCodes, parts.startSide);
    const NamedOpening* deepest = names.at(p);
    for (const RecordMove& m : parts.moves) {
        // Tested before the move is played, so an illegal move after this point no longer matters
        // and the opening found so far stands.
        if (!names.mayStillReach(p)) break;
        // p follows the main line alone; playing a variation's move on it would spoil every later
        // position.
        if (m.level != 1) continue;
        if (!playMove(p, standardFromLibrary(m.from), standardFromLibrary(m.to))) return std::nullopt;
        if (const NamedOpening* named = names.at(p)) deepest = named;
    }
    return deepest ? deepest->id : 0;
}

// ---- The openings of a library's games ----------------------------------------------------


std::optional<QString> LibraryOpenings::addMissingNames()
{
    std::optional<QSqlQuery> rows = m_db.select(QStringLiteral(R"(SELECT "OpeningID" FROM "Openings")"));
    if (!rows) return m_db.lastError();
    QSet<int> present;
    while (rows->next()) present.insert(rows->value(0).toInt());
    rows.reset();
    std::vector<const NamedOpening*> missing;
    for (const NamedOpening& o : OpeningNames::standard().all())
        if (!present.contains(o.id)) missing.push_back(&o);
    // A library that has every name is only read: no transaction is begun.
    if (missing.empty()) return std::nullopt;
    Transaction transaction(m_db);
    if (!transaction.ok()) return m_db.lastError();
    for (const NamedOpening* o : missing) {
        if (!m_db.execute(QStringLiteral(R"(INSERT INTO "Openings" ("OpeningID", "Opening Name") VALUES (?, ?))"),
                          {o->id, o->name}))
            return m_db.lastError();
    }
    if (!transaction.commit()) return m_db.lastError();
    return std::nullopt;
}

std::optional<std::int64_t> LibraryOpenings::gamesToWorkOut()
{
    const std::optional<QVariant> n =
        m_db.scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "Games" WHERE "Opening" IS NULL)"));
    if (!n) return std::nullopt;
    return n->toLongLong();
}

std::optional<QString> LibraryOpenings::workOut(const Progress& progress)
{
    const std::optional<std::int64_t> total = gamesToWorkOut();
    if (!total) return m_db.lastError();
    std::int64_t done = 0;
    std::int64_t after = 0; // the games up to this number are done
    // The total is counted once, before the first batch, while the games are selected afresh in
    // each one. The number of the last game read carries the pass forward, so no batch starts over
    // from the first game.
    while (done < *total) {
        Transaction transaction(m_db);
        if (!transaction.ok()) return m_db.lastError();
        // The games in turn, a batch at a time; a game that another program adds meanwhile
        // with no opening is taken too.
        std::optional<QSqlQuery> games = m_db.select(
            QStringLiteral(R"(SELECT "GameID", "Initial Position/Moves" FROM "Games" )"
                           R"(WHERE "Opening" IS NULL AND "GameID" > ? ORDER BY "GameID" LIMIT %1)")
                .arg(BatchGames),
            {QVariant::fromValue(after)});
        if (!games) return m_db.lastError();
        std::map<int, QVariantList> byOpening;
        int read = 0;
        while (games->next()) {
            const qint64 id = games->value(0).toLongLong();
            const QByteArray record = games->value(1).toByteArray();
            const int opening =
                openingOfRecord(std::string_view(record.constData(), static_cast<std::size_t>(record.size())))
                    .value_or(0);
            byOpening[opening] << id;
            after = id;
            ++read;
        }
        games.reset();
        // Games may have gone since they were counted. Without this exit, done would stay below
        // the total and the loop would not end.
        if (read == 0) break;
        // One statement for the games of each opening.
        for (const auto& [opening, ids] : byOpening) {
            // The opening is bound to the first mark and the games to those in the list: opening 5
            // for games 11 and 14 binds 5, 11, 14.
            QVariantList values{opening};
            values += ids;
            const QStringList marks(ids.size(), QStringLiteral("?"));
            if (!m_db.execute(QStringLiteral(R"(UPDATE "Games" SET "Opening" = ? WHERE "GameID" IN (%1))")
                                  .arg(marks.join(QLatin1Char(','))),
                              values))
                return m_db.lastError();
        }
        if (!transaction.commit()) return m_db.lastError();
        done += read;
        // Games added meanwhile can take done past the total: with 3000 counted and 3048 done,
        // 3000 is reported. The batch is committed by now, so a stop keeps it and is no failure.
        if (progress && !progress(std::min(done, *total), *total)) break;
    }
    return std::nullopt;
}

std::optional<QString> LibraryOpenings::bringUpToDate(const Progress& progress)
{
    // The names go first, so that a number written to a game already has its row in "Openings".
    if (std::optional<QString> failure = addMissingNames()) return failure;
    return workOut(progress);
}

std::optional<QString> createLibraryTemplate(const QString& path)
{
    std::optional<QString> problem = createTemplate(path);
    if (problem) return problem;
    {
        // The inner block closes the database before the file is removed, as some systems refuse
        // to delete an open file.
        Database db;
        problem = db.open(path) ? LibraryOpenings(db).addMissingNames() : std::optional<QString>(db.lastError());
    }
    if (problem) QFile::remove(path);
    return problem;
}

} // namespace cb
