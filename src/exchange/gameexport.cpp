/*
 * Gathers what a game's export needs and turns it into the text of the export file.
 * gameExportFileText() has gameExportInput() collect the headers, player names, moves and boards
 * from the document and the database, then passes them to exportGameText() with the options and
 * font that ExportSettings::read() took from the settings. Two further functions write player
 * names and moves for PDN. The functions that read the database return a message on failure and
 * nothing on success.
 */
#include "gameexport.h"

#include "database.h"
#include "gamedocument.h"
#include "playernames.h"
#include "settingnumber.h"
#include "settingsfile.h"
#include "squares.h"

namespace cb {
namespace {

const QString SettingsSection = QStringLiteral("Settings");
const QString FontSection = QStringLiteral("CheckerFont");

// absent goes through the same number reading as a stored text, so a default is also on when its
// number is not 0.
bool switchedOn(const SettingsFile& settings, const char* key, const char* absent)
{
    return settingNumber(settings.ReadSetting(SettingsSection, QLatin1String(key), QLatin1String(absent))
                             .toStdString()) != 0;
}

// The name the export writes for one side: "Not Specified" for the not-specified player.
std::optional<QString> sideName(Database& db, int player, const std::string& held, int notSpecified)
{
    // No lookup is made for the not-specified player. For others, a missing optional means the
    // lookup failed, while an empty name falls back to the one held in the document.
    if (player == notSpecified) return QStringLiteral("Not Specified");
    std::optional<QString> name = playerName(db, player);
    if (name && name->isEmpty()) name = QString::fromStdString(held);
    return name;
}

} // namespace

ExportSettings ExportSettings::read(const SettingsFile& settings)
{
    ExportSettings s;
    s.options.pdnStyle = switchedOn(settings, "PGN", DefaultPgn);
    s.options.includeBoard = switchedOn(settings, "IncludeBoard", DefaultIncludeBoard);
    s.options.includeMoveNumbers = switchedOn(settings, "IncludeMoveNumbers", DefaultIncludeMoveNumbers);
    s.wordProcessor = settings.ReadSetting(SettingsSection, QStringLiteral("WordProcessor"),
                                           QString::fromLatin1(DefaultWordProcessor));
    // The keys and defaults arrive as string views, which need not end in a zero byte, so their
    // sizes are passed along.
    s.font = CheckerFont::read([&settings](std::string_view key, std::string_view absent) {
        return settings
            .ReadSetting(FontSection, QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                         QString::fromUtf8(absent.data(), static_cast<qsizetype>(absent.size())))
            .toStdString();
    });
    return s;
}

// Goes from the result's description to its score, then from the score to the description of a
// result in category 0 with that same score. Where several rows match, the lowest ResultID decides
// in both queries.
std::optional<QString> fundamentalResult(Database& db, const std::string& resultText, std::string& out)
{
    const QString text = QString::fromStdString(resultText);
    std::optional<QSqlQuery> row = db.select(
        QStringLiteral(
            R"(SELECT "Result Score" FROM "Results" WHERE "Result Description" = ? ORDER BY "ResultID" LIMIT 1)"),
        {text});
    if (!row) return db.lastError();
    if (!row->next()) return QStringLiteral("The result \"%1\" is not in the Results table.").arg(text);
    const QVariant score = row->value(0);
    // A null score must stop here: in SQL, "Result Score" = NULL matches no row, and the message
    // would then blame the wrong thing.
    if (score.isNull())
        return QStringLiteral("The result \"%1\" has no score in the Results table.").arg(text);
    const std::optional<QVariant> description = db.scalar(
        QStringLiteral(
            R"(SELECT "Result Description" FROM "Results" WHERE "Result Score" = ? AND "Category" = 0 )"
            R"(ORDER BY "ResultID" LIMIT 1)"),
        {score});
    if (!description) return db.lastError();
    if (description->isNull())
        return QStringLiteral("No fundamental result has the score %1 of the result \"%2\".")
            .arg(score.toString(), text);
    out = description->toString().toStdString();
    if (trimBlanks(out).empty()) out = "*";
    return std::nullopt;
}

std::optional<QString> gameExportInput(Database& db, const GameDocument& doc, bool pdnStyle,
                                       GameExportInput& out)
{
    const GameInformation& info = doc.information();
    const int notSpecified = doc.notSpecifiedPlayer();
    // Filled apart from out, so a failure part way leaves the caller's value as it was.
    GameExportInput input;
    input.event = info.event;
    input.site = info.site;
    input.round = info.round;
    input.date = info.date;
    input.result = info.result;
    input.notes = info.notes;
    input.blackSpecified = info.black != notSpecified;
    input.whiteSpecified = info.white != notSpecified;
    const std::optional<QString> black = sideName(db, info.black, info.blackName, notSpecified);
    // White is looked up only when Black succeeded, so the one test below covers both lookups and
    // lastError() still belongs to the one that failed.
    const std::optional<QString> white =
        black ? sideName(db, info.white, info.whiteName, notSpecified) : std::nullopt;
    if (!white) return db.lastError();
    input.blackName = black->toStdString();
    input.whiteName = white->toStdString();
    // The fundamental result is needed in PDN style only; otherwise a result without a score does
    // not stop the export.
    if (pdnStyle) {
        if (std::optional<QString> error = fundamentalResult(db, info.result, input.fundamentalResult))
            return error;
    }

    if (doc.startSide() != StandardStartSide) input.start = doc.startPosition();
    input.currentBoard = doc.board();
    const GameTree& moves = doc.moves();
    input.moves.reserve(static_cast<std::size_t>(moves.moveCount()));
    // Entries are numbered from 1; the last field marks the one the document currently stands on.
    for (int n = 1; n <= moves.moveCount(); ++n) {
        const MoveEntry& e = moves.entry(n);
        input.moves.push_back({e.text, e.marker, e.comment, e.level, n == doc.currentEntry()});
    }
    out = std::move(input);
    return std::nullopt;
}

namespace {

// The last and first names the import takes from a name text (InformationImporter).
std::pair<QString, QString> importedName(const QString& text)
{
    // The first form that fits wins: "J.Smith" gives Smith and J, "Smith, John" gives Smith and
    // John, "John Smith" is split at its last blank, and anything else is a last name alone. A
    // text with a comma is never split at a blank.
    const QString s = text.trimmed();
    if (s.size() > 1 && s[1] == QLatin1Char('.') && !s.mid(2).trimmed().isEmpty())
        return {s.mid(2).trimmed(), s.left(1).trimmed()};
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    if (comma > 0 && !s.left(comma).trimmed().isEmpty()) return {s.left(comma).trimmed(), s.mid(comma + 1).trimmed()};
    const qsizetype blank = s.lastIndexOf(QLatin1Char(' '));
    if (blank > 0 && comma < 0) return {s.mid(blank + 1).trimmed(), s.left(blank).trimmed()};
    return {s, QString()};
}

} // namespace

// Picks a spelling that importedName() splits back into the same two names. For last "O.K" and
// first "Al", "O.K,Al" would be read as an initial O, so "Al O.K" is chosen. When no spelling
// comes back unchanged, the first candidate is used.
std::string pdnPlayerName(const std::string& last, const std::string& first)
{
    const QString l = QString::fromStdString(last);
    const QString f = QString::fromStdString(first);
    QStringList candidates = f.isEmpty() ? QStringList{l}
                                         : QStringList{l + QLatin1Char(',') + f, f + QLatin1Char(' ') + l};
    if (f.size() == 1) candidates << f + QLatin1Char('.') + l;
    for (const QString& candidate : candidates)
        if (importedName(candidate) == std::pair{l, f}) return candidate.toStdString();
    return candidates.front().toStdString();
}

std::vector<std::string> standardMoveTexts(const GameDocument& doc)
{
    const GameTree& moves = doc.moves();
    const std::vector<Position>& after = doc.positionsAfter();
    const int count = moves.moveCount();
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(count));
    // The entry whose position each move is played from, found as a replay finds it: per level
    // the latest entry and the entry before it; a deeper entry starts an alternative to the
    // entry before it, from the same position.
    const std::size_t levels = static_cast<std::size_t>(moves.deepestLevel()) + 2;
    std::vector<int> beforeLatest(levels, 0);
    std::vector<int> latest(levels, 0);
    int previousLevel = 1;
    for (int e = 1; e <= count; ++e) {
        const MoveEntry& entry = moves.entry(e);
        const std::size_t l = entry.level;
        // With levels 1, 1, 2, 1, entry 3 is deeper than entry 2 and starts from entry 1, just as
        // entry 2 did; entry 4 returns to level 1 and follows entry 2. A 0 means that no entry
        // comes before, so after[0] is the position used.
        const int from = static_cast<int>(l) > previousLevel ? beforeLatest[l - 1] : latest[l];
        beforeLatest[l] = from;
        latest[l] = e;
        previousLevel = static_cast<int>(l);
        const int fromSquare = standardFromLibrary(entry.from);
        const int toSquare = standardFromLibrary(entry.to);
        // A step moves one row; only a capture needs the rules for its landing squares.
        const int rows = (fromSquare - 1) / 4 - (toSquare - 1) / 4;
        // With four squares to a row, 11 to 15 goes from row 2 to row 3 and is written "11-15".
        // Each jump crosses two rows, so a capture's difference is even, 0 included, and cannot
        // pass for a step.
        if (rows == 1 || rows == -1)
            texts.push_back(std::to_string(fromSquare) + "-" + std::to_string(toSquare));
        else
            texts.push_back(pdnMoveText(after[static_cast<std::size_t>(from)], fromSquare, toSquare));
    }
    return texts;
}

std::optional<QString> gameExportFileText(Database& db, const GameDocument& doc,
                                          const ExportSettings& settings, std::string& out)
{
    GameExportInput input;
    if (std::optional<QString> error = gameExportInput(db, doc, settings.options.pdnStyle, input))
        return error;
    // Reached only when the input is complete, so out keeps its old text on a failure.
    out = exportGameText(input, settings.options, settings.font) + "\r\n";
    return std::nullopt;
}

} // namespace cb
