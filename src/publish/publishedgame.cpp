/*
 * Builds a PublishedGame, a plain value holding one game's texts, positions and board look, from
 * an open game document. PublishedGameReader loads stored games one after another into a single
 * private document, moves it to the entry asked for and then takes the same path. The fallible
 * functions return a message on failure and an empty optional on success, filling their out
 * parameter only then.
 */
#include "publishedgame.h"

#include "database.h"
#include "datenumber.h"
#include "gamedocument.h"
#include "gameexport.h"
#include "gameinformation.h"
#include "gamesquery.h"
#include "gamessort.h"
#include "gamestorage.h"
#include "sessionflags.h"
#include "silentprompter.h"

namespace cb {

namespace {

bool isBlank(const std::string& text)
{
    return trimBlanks(text).empty();
}

std::vector<std::pair<std::string, std::string>> informationItems(const GameExportInput& game)
{
    std::vector<std::pair<std::string, std::string>> items;
    const auto add = [&items](const char* label, const std::string& text) {
        if (!isBlank(text)) items.emplace_back(label, text);
    };
    add("Event", game.event);
    add("Site", game.site);
    if (game.date != 0) add("Date", writtenDate(game.date));
    add("Round/Game", game.round);
    if (game.blackSpecified || game.whiteSpecified) {
        // Both rows bypass the blank check in add, so a game with one player given still lists
        // both sides.
        items.emplace_back("Black", game.blackName);
        items.emplace_back("White", game.whiteName);
    }
    add("Result", game.result);
    add("Notes", game.notes);
    return items;
}

std::string titleOf(int gameNumber, const GameExportInput& game)
{
    std::string title = gameNumber == -1 ? std::string("New Game") : "Game #" + std::to_string(gameNumber);
    if (game.blackSpecified || game.whiteSpecified) title += " - " + game.blackName + " v " + game.whiteName;
    return title;
}

} // namespace

std::optional<QString> publishedGame(Database& db, const GameDocument& doc, bool monochrome,
                                     PublishedGame& out)
{
    // The result is gathered in a local and moved to out as the last step, so an error on the way
    // leaves the caller's value as it was.
    PublishedGame published;
    if (std::optional<QString> error = gameExportInput(db, doc, false, published.game)) return error;
    published.gameNumber = doc.gameNumber();
    published.title = titleOf(doc.gameNumber(), published.game);
    published.information = informationItems(published.game);
    published.positions = doc.positionsAfter();
    const GameTree& moves = doc.moves();
    published.next.reserve(static_cast<std::size_t>(moves.moveCount()) + 1);
    for (int e = 0; e <= moves.moveCount(); ++e) {
        const int n = moves.nextAtOrAbove(e);
        // The end entry is not a place to show, so it is replaced by e: pressing Next there stays
        // put. The list has one element for each entry from 0 to the move count, matching the use
        // of an entry as index.
        published.next.push_back(n == moves.endEntry() ? e : n);
    }
    published.current = doc.currentEntry();
    published.look.rotated = doc.rotated();
    published.look.notation = doc.notationMode();
    published.look.showNotation = doc.showNotation();
    published.look.monochrome = monochrome;
    out = std::move(published);
    return std::nullopt;
}

int lastTrunkEntry(const GameDocument& doc)
{
    // The search runs backwards because moves of a variation can follow the last main-line move in
    // the list: levels 1, 1, 2, 2 give entry 2, not 4.
    for (int n = doc.moveCount(); n > 0; --n)
        if (doc.moves().level(n) == 1) return n;
    return 0;
}

struct PublishedGameReader::State {
    // Members are built in declaration order, so prompter and flags exist before doc receives them
    // and are destroyed after it; keep doc below both.
    explicit State(Database& db) : storage(db), doc(prompter, flags) { flags.interactive = false; }

    SilentPrompter prompter;
    SessionFlags flags;
    GameStorage storage;
    GameDocument doc;
};

PublishedGameReader::PublishedGameReader(Database& db) : m_db(db), m_state(std::make_unique<State>(db)) {}

PublishedGameReader::~PublishedGameReader() = default;

std::optional<QString> PublishedGameReader::read(const ListedGame& listed, PublishedGame& out)
{
    GameDocument& doc = m_state->doc;
    if (std::optional<QString> error = m_state->storage.load(doc, listed.number)) return error;
    // The range is checked after the load, against the game just read. In a game of 40 moves entry
    // 0 shows the start position, while -1 or 55 shows the last main-line move.
    doc.positionAtEntry(listed.entry >= 0 && listed.entry <= doc.moveCount() ? listed.entry
                                                                             : lastTrunkEntry(doc));
    return publishedGame(m_db, doc, false, out);
}

std::optional<QString> libraryGameNumbers(Database& db, std::vector<std::int64_t>& out)
{
    GamesQuery query(db);
    std::optional<std::vector<qint64>> ids =
        query.gameIds(QString(), orderByClause(QStringLiteral("Game # - Ascending,")));
    if (!ids) return db.lastError();
    out.assign(ids->begin(), ids->end());
    return std::nullopt;
}

} // namespace cb
