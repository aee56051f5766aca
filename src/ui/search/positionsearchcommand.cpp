/*
 * Carries out the four board searches and turns each outcome into a message or a new games list.
 * Position and run-up searches run directly under a busy cursor; mask and similarity scans go
 * through runScan(), whose status window calls the matching DoIt function, and runDoIt() links the
 * engine's progress callback to that window. Both paths end in finish(), which fills the record
 * buffer and then opens the list.
 */
#include "positionsearchcommand.h"

#include "appcontext.h"
#include "busycursor.h"
#include "frmgame.h"
#include "frmsearchstatus.h"
#include "frmthreshhold.h"
#include "notation.h"
#include "prompter.h"
#include "recordbuffer.h"
#include "windowhost.h"

namespace cb {
namespace {

std::string text(const QString& s)
{
    return s.toStdString();
}

// What the games list of a search says after its caption: the kind of search, and for a
// run-up its moves (the first ten), for a similarity search its threshold.
QString resultDescription(const frmGame& window, SearchKind kind, int threshold)
{
    switch (kind) {
    case SearchKind::Position:
        return QStringLiteral(" (position search)");
    case SearchKind::RunUp: {
        constexpr int Shown = 10;
        const GameDocument& doc = window.document();
        const NotationMode mode = doc.notationMode();
        QStringList moves;
        for (const RunUpMove& move : runUpOf(doc)) {
            // The check comes before a move is added, so exactly ten moves are shown without dots,
            // while an eleventh is replaced by "..." and ends the loop.
            if (moves.size() == Shown) {
                moves << QStringLiteral("...");
                break;
            }
            moves << QString::fromStdString(MoveString(move.from, move.to, mode));
        }
        return QStringLiteral(" (run-up: %1)").arg(moves.join(QLatin1Char(' ')));
    }
    case SearchKind::Mask:
        return QStringLiteral(" (mask)");
    case SearchKind::Similar:
        return QStringLiteral(" (similar, threshold %1)").arg(threshold);
    }
    return {};
}

// What every search does with its outcome: the engine's message, the not-found message, or
// the limit message (when reached) and the games list of the hits, which says after its caption
// what it lists (slot 2).
void finish(frmGame& window, SearchKind kind, const SearchOutcome& outcome, bool limitShown,
            int threshold = 0)
{
    AppContext& c = window.context();
    if (outcome.error) {
        c.prompter.error(text(*outcome.error));
        return;
    }
    if (outcome.hits.empty()) {
        c.prompter.information(notFoundMessage(kind));
        return;
    }
    // runScan() passes true since its job has already shown the message; the direct searches pass
    // false and get it here. Reaching the limit is not a failure: the hits found up to then are
    // still listed.
    if (outcome.limitReached && !limitShown) MaxHits(c.prompter);
    // All three slots are filled before openChild(), because they are what the new games list is
    // built from.
    c.buffer[0] = outcome.hitList();
    c.buffer[1] = outcome.plyList();
    c.buffer[2] = resultDescription(window, kind, threshold);
    if (c.host) c.host->openChild(ChildKind::GamesList);
}

// A scan under the status window: the window opens, its timer runs `scan`, and it closes when
// the scan has returned (with the limit message shown while it is still open).
void runScan(frmGame& window, SearchKind kind, const std::function<SearchOutcome(frmSearchStatus&)>& scan,
             int threshold = 0)
{
    AppContext& c = window.context();
    // Lives outside the block because the job writes to it by reference and finish() reads it
    // after the status window is destroyed.
    SearchOutcome outcome;
    {
        frmSearchStatus status(c, [&](frmSearchStatus& s) {
            outcome = scan(s);
            if (!outcome.error && outcome.limitReached) MaxHits(c.prompter);
        }, &window);
        status.exec();
    }
    finish(window, kind, outcome, true, threshold);
}

SearchOutcome runDoIt(frmSearchStatus& status, const std::function<SearchOutcome(const ScanProgress&)>& scan)
{
    BusyCursor busy;
    status.setStatusText(QStringLiteral("Initialising search..."));
    // The lambda's result is the scan's signal to go on or stop, so an interrupt raised in the
    // status window reaches the scan at its next progress point.
    SearchOutcome outcome =
        scan([&status](std::int64_t examined, int found) { return status.progressPoint(examined, found); });
    busy.restore();
    return outcome;
}

} // namespace

void MaxHits(Prompter& prompter)
{
    prompter.titled(MaxHitsTitle, MessageIcon::Exclamation, MaxHitsMessage);
}

bool RunPositionSearch(frmGame& window, int selection)
{
    // True means only that the selection was recognised; it is also returned when the search
    // failed, found nothing or was cancelled.
    switch (selection) {
    case frmGame::FindPosition:
        FindPosition(window);
        return true;
    case frmGame::FindRunUp:
        FindRunUp(window);
        return true;
    case frmGame::FindMask:
        FindMask(window);
        return true;
    case frmGame::FindSimilar:
        FindSimilar(window);
        return true;
    default:
        return false;
    }
}

void FindPosition(frmGame& window)
{
    SearchOutcome outcome;
    {
        // The block ends the cursor object's lifetime before finish() can put up a message.
        BusyCursor busy;
        outcome = PositionSearch(window.context().database).findPosition(window.document().codes().position);
    }
    finish(window, SearchKind::Position, outcome, false);
}

void FindRunUp(frmGame& window)
{
    SearchOutcome outcome;
    {
        BusyCursor busy;
        const GameDocument& doc = window.document();
        outcome = PositionSearch(window.context().database).findRunUp(doc.codes().position, runUpOf(doc));
    }
    finish(window, SearchKind::RunUp, outcome, false);
}

SearchOutcome FindMaskDoIt(frmGame& window, frmSearchStatus& status)
{
    return runDoIt(status, [&](const ScanProgress& progress) {
        return PositionSearch(window.context().database).findMask(window.document().codes(), progress);
    });
}

SearchOutcome FindSimilarDoIt(frmGame& window, frmSearchStatus& status, int threshold)
{
    return runDoIt(status, [&](const ScanProgress& progress) {
        return PositionSearch(window.context().database)
            .findSimilar(window.document().codes().position, threshold, progress);
    });
}

void FindMask(frmGame& window)
{
    runScan(window, SearchKind::Mask, [&](frmSearchStatus& status) { return FindMaskDoIt(window, status); });
}

void FindSimilar(frmGame& window)
{
    AppContext& c = window.context();
    std::optional<int> threshold;
    {
        frmThreshhold dialog(c, &window);
        dialog.exec();
        // Read while the dialog still exists. The result of exec() is not used, since the
        // cancelled flag and this value decide below.
        threshold = dialog.threshold();
    }
    // An empty threshold must stop here, as dereferencing it on the next line would be undefined.
    if (c.buffer.cancelled || !threshold) return;
    const int limit = *threshold;
    runScan(
        window, SearchKind::Similar,
        [&](frmSearchStatus& status) { return FindSimilarDoIt(window, status, limit); }, limit);
}

} // namespace cb
