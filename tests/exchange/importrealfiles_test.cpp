// The real game files of ../shared/data/pdn imported into libraries: the master archive whole,
// with its position index; the games of every file that fail, each reported with its line and
// game, with and without keep-going; real collections exported in PDN style with move numbers
// and imported again, record for record; and every file's games written out with export-pdn and
// read into another library as the same games. Skipped when the shared files are absent.
#include "gamedocument.h"
#include "gameexport.h"
#include "gamestorage.h"
#include "libraryimportsink.h"
#include "pdnlibraryexport.h"

#include "librarycontent.h"
#include "recordingprogress.h"
#include "rowname.h"
#include "scriptedprompter.h"
#include "sessionflags.h"
#include "templibrary.h"

#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>

namespace cb::test {
namespace {

const std::filesystem::path PdnFolder = std::filesystem::path(CB_SHARED_DATA_DIR) / "pdn";

#define SKIP_WITHOUT_SHARED_DATA()                                                                           \
    if (!std::filesystem::is_directory(PdnFolder))                                                           \
    GTEST_SKIP() << "the shared game files are absent (" << PdnFolder.string() << ")"

struct ImportRun {
    PdnImportSummary summary;
    std::vector<std::string> errors;
    std::vector<std::string> notes;
};

ImportRun importInto(Database& db, const std::string& path, PdnImportMode mode)
{
    ScriptedPrompter prompter;
    SessionFlags flags;
    RecordingProgress progress;
    ImportRun run;
    run.summary = importPdnFile(db, prompter, flags, progress, path, mode);
    run.errors = progress.errors;
    run.notes = progress.notes;
    return run;
}

std::vector<QByteArray> records(Database& db)
{
    std::vector<QByteArray> out;
    std::optional<QSqlQuery> q =
        db.select(R"(SELECT "Initial Position/Moves" FROM "Games" ORDER BY "GameID")");
    EXPECT_TRUE(q) << db.lastError().toStdString();
    while (q && q->next()) out.push_back(q->value(0).toByteArray());
    return out;
}

// Every game of the library exported as the game window exports it in PDN style with move
// numbers, one after the other in one file.
QString exportAll(Database& db, const QString& path)
{
    ScriptedPrompter prompter;
    SessionFlags flags;
    flags.interactive = false;
    ExportSettings settings;
    settings.options = {true, false, true};
    std::string text;
    std::optional<QSqlQuery> ids = db.select(R"(SELECT "GameID" FROM "Games" ORDER BY "GameID")");
    std::vector<qint64> games;
    while (ids && ids->next()) games.push_back(ids->value(0).toLongLong());
    GameStorage storage(db);
    for (qint64 id : games) {
        GameDocument doc(prompter, flags);
        if (const auto error = storage.load(doc, id)) {
            ADD_FAILURE() << "game " << id << ": " << error->toStdString();
            continue;
        }
        std::string game;
        if (const auto error = gameExportFileText(db, doc, settings, game)) {
            ADD_FAILURE() << "game " << id << ": " << error->toStdString();
            continue;
        }
        text += game;
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
}

// Imports file in keep-going mode, exports the games stored and imports that export into a
// second library: both libraries must hold the same record texts in the same order.
// checkImported looks at the first library before the export.
void expectRoundTrip(const std::string& name, int games,
                     const std::function<void(const ImportRun&, Database&)>& checkImported = {})
{
    TempLibrary first;
    ASSERT_TRUE(first.ok()) << first.problem().toStdString();
    const ImportRun original = importInto(first.db(), (PdnFolder / name).string(), PdnImportMode::KeepGoing);
    ASSERT_EQ(original.summary.imported, games);
    if (checkImported) checkImported(original, first.db());
    const QString exported = exportAll(first.db(), first.file(QStringLiteral("exported.pdn")));

    TempLibrary second;
    ASSERT_TRUE(second.ok()) << second.problem().toStdString();
    const ImportRun again = importInto(second.db(), exported.toStdString(), PdnImportMode::StopAtError);
    EXPECT_EQ(again.errors, std::vector<std::string>{});
    const std::vector<QByteArray> before = records(first.db());
    const std::vector<QByteArray> after = records(second.db());
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(after[i].toHex().toStdString(), before[i].toHex().toStdString()) << "game " << i + 1;
}

TEST(PdnRealFilesIntoLibrary, MasterArchiveImportsWholeAndExportsBackToTheSameRecords)
{
    SKIP_WITHOUT_SHARED_DATA();
    expectRoundTrip("oca_2.0.pdn", 22621, [](const ImportRun& run, Database& db) {
        EXPECT_EQ(run.errors, std::vector<std::string>{});
        EXPECT_EQ(run.summary.message, "22621 games imported, 0 games failed.");
        EXPECT_EQ(db.scalar(R"(SELECT count(*) FROM "Games")").value_or(0).toInt(), 22621);
        EXPECT_GT(db.scalar(R"(SELECT count(*) FROM "Positions")").value_or(0).toInt(), 0);
        // Every ply of the archive (no game has more than 255 entries) stands in the index once.
        EXPECT_EQ(db.scalar(R"(SELECT sum(length("Games")) FROM "Positions")").value_or(0).toLongLong(),
                  4 * 1158096);
    });
}

struct CollectionCase {
    const char* name;
    const char* file;
    int games; // the games the file imports in keep-going mode
};

void PrintTo(const CollectionCase& row, std::ostream* out)
{
    *out << row.name;
}

class CollectionRoundTrip : public testing::TestWithParam<CollectionCase> {};

TEST_P(CollectionRoundTrip, ExportedInPdnStyleImportsAsTheSameRecords)
{
    SKIP_WITHOUT_SHARED_DATA();
    expectRoundTrip(GetParam().file, GetParam().games);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(SharedData, CollectionRoundTrip, testing::Values(
    // Set-up positions (FEN lists unsorted, ending with a dot), White to move, comments.
    CollectionCase{"tricksTrapsAndShots", "pdnstd_tricks_traps_and_shots.pdn", 91},
    CollectionCase{"principlesOfStrategy", "pdnstd_principles_of_strategy.pdn", 16},
    // Problems: set-up positions without moves and "*" as their result.
    CollectionCase{"gouldsProblems", "pdnstd_goulds_problems.pdn", 262},
    CollectionCase{"tinsley", "checkerboard_tinsley.pdn", 721}
), RowName{});
// clang-format on

// What every file gives in a library: in keep-going mode the games stored and failed with every
// error (the known breakage of each file, checked by hand against it); stopping at the first
// error stores the games before it and reports that same error.
struct FileCase {
    const char* name;
    const char* file;
    int imported;
    int failed;
    std::vector<std::string> errors; // every error, or the first ones when firstOnly
    bool firstOnly = false;
    // every note of the keep-going import (the first ones when firstOnly)
    std::vector<std::string> notes = {};
    // The error that stops the strict import, when it differs from the first of keep-going
    // (which reads broken variations as comments).
    std::string stoppingError = {};
};

void PrintTo(const FileCase& row, std::ostream* out)
{
    *out << row.name;
}

class PdnRealFileIntoLibrary : public testing::TestWithParam<FileCase> {};

TEST_P(PdnRealFileIntoLibrary, StoresTheGamesAndReportsTheBrokenOnes)
{
    SKIP_WITHOUT_SHARED_DATA();
    const FileCase& c = GetParam();
    const std::string path = (PdnFolder / c.file).string();
    TempLibrary keepGoingLibrary;
    ASSERT_TRUE(keepGoingLibrary.ok());
    const ImportRun keepGoing = importInto(keepGoingLibrary.db(), path, PdnImportMode::KeepGoing);
    TempLibrary stoppingLibrary;
    ASSERT_TRUE(stoppingLibrary.ok());
    const ImportRun stopping = importInto(stoppingLibrary.db(), path, PdnImportMode::StopAtError);
    std::cout << "  " << c.file << ": keep-going " << keepGoing.summary.message << " / stopping "
              << stopping.summary.message << "\n";

    EXPECT_EQ(keepGoing.summary.imported, c.imported);
    EXPECT_EQ(keepGoing.summary.failed, c.failed);
    EXPECT_EQ(keepGoingLibrary.db().scalar(R"(SELECT count(*) FROM "Games")").value_or(-1).toInt(),
              c.imported);
    std::vector<std::string> errors = keepGoing.errors;
    std::vector<std::string> notes = keepGoing.notes;
    if (c.firstOnly && errors.size() > c.errors.size()) errors.resize(c.errors.size());
    if (c.firstOnly && notes.size() > c.notes.size()) notes.resize(c.notes.size());
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(notes, c.notes);

    const int storedWhenStopping =
        stoppingLibrary.db().scalar(R"(SELECT count(*) FROM "Games")").value_or(-1).toInt();
    EXPECT_EQ(storedWhenStopping, stopping.summary.imported);
    if (c.errors.empty() && c.stoppingError.empty()) {
        EXPECT_EQ(stopping.summary.imported, c.imported);
    } else {
        EXPECT_EQ(stopping.errors,
                  std::vector<std::string>{c.stoppingError.empty() ? c.errors[0] : c.stoppingError});
        EXPECT_LE(stopping.summary.imported, c.imported);
    }
}

// The games a file gives in keep-going mode, written as export-pdn writes them and imported into a
// new library (without keep-going: the export must read back whole), are the same games: records,
// players, event, site, date, round, result, comments and markers.
TEST_P(PdnRealFileIntoLibrary, ExportPdnReadsBackAsTheSameGames)
{
    SKIP_WITHOUT_SHARED_DATA();
    const FileCase& c = GetParam();
    if (c.imported == 0) GTEST_SKIP() << "no game of " << c.file << " is imported";
    TempLibrary first;
    ASSERT_TRUE(first.ok());
    const ImportRun original =
        importInto(first.db(), (PdnFolder / c.file).string(), PdnImportMode::KeepGoing);
    ASSERT_EQ(original.summary.imported, c.imported);

    const QString exported = first.file(QStringLiteral("export-pdn.pdn"));
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    PdnExportTarget target;
    target.write = [&file](std::string_view text) {
        return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
    };
    std::vector<std::string> reports;
    target.report = [&reports](const std::string& text) { reports.push_back(text); };
    const PdnExportSummary summary = exportLibraryPdn(first.db(), nullptr, target);
    file.close();
    ASSERT_FALSE(summary.error) << summary.error->toStdString();
    EXPECT_EQ(summary.written, c.imported);
    EXPECT_EQ(reports, std::vector<std::string>{});

    TempLibrary second;
    ASSERT_TRUE(second.ok());
    const ImportRun again = importInto(second.db(), exported.toStdString(), PdnImportMode::StopAtError);
    EXPECT_EQ(again.errors, std::vector<std::string>{});
    EXPECT_EQ(again.notes, std::vector<std::string>{});
    const std::vector<std::string> before = gameContents(first.db());
    const std::vector<std::string> after = gameContents(second.db());
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i], before[i]) << "game " << i + 1;
    std::cout << "  " << c.file << ": " << original.summary.message
              << " Exported and imported again: " << again.summary.message << "\n";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(SharedData, PdnRealFileIntoLibrary, testing::Values(
    FileCase{"masterArchive", "oca_2.0.pdn", 22621, 0, {}},
    FileCase{"elevenManBallots", "checkerboard_11_man_ballots.pdn", 2400, 0, {}},
    FileCase{"tricksTrapsAndShots", "pdnstd_tricks_traps_and_shots.pdn", 91, 0, {}},
    FileCase{"principlesOfStrategy", "pdnstd_principles_of_strategy.pdn", 16, 0, {}},
    // Game 541 plays 32-28 with its king on 28; games 623 and 693 have prose glued to the last move.
    FileCase{"tinsley", "checkerboard_tinsley.pdn", 721, 3, {
        "Illegal move (32-28) in line 5588 (game #541)",
        "Result not matching in line 6435 (game #623)",
        "Result not matching in line 7170 (game #693)"}},
    // Parentheses hold prose notes, not variations (kept as comments), and no game has a result
    // token (each keeps its Result tag's): every game is imported with notes.
    FileCase{"britishComputerChampionship", "gamescheckers_british_computer_championship_2002.pdn", 16, 0, {},
        true, {
        "Imported with notes: a variation that could not be read (Invalid move) is kept as a comment in line 9 "
        "(game #1)",
        "Imported with notes: a variation that could not be read (Invalid move) is kept as a comment in line 9 "
        "(game #1)"},
        "Invalid move in line 9 (game #1)"},
    FileCase{"britishTest", "gamescheckers_british_test.pdn", 1, 0, {}},
    FileCase{"beginnerProblems", "pdnstd_beginner_problems.pdn", 58, 0, {}},
    FileCase{"borderClassics", "pdnstd_boland_border_classics.pdn", 183, 0, {}},
    // Bridges #14 is an empty board.
    FileCase{"bridges", "pdnstd_boland_bridges.pdn", 266, 1, {
        "Invalid FEN tag \"W::.\": the position has no pieces in line 127 (game #14)"}},
    FileCase{"gemProblems", "pdnstd_gem_problems.pdn", 162, 0, {}},
    FileCase{"lpcProblems", "pdnstd_lpc_problems.pdn", 100, 0, {}},
    FileCase{"infernoOfCheckers", "pdnstd_inferno_of_checkers.pdn", 68, 0, {}},
    FileCase{"germanOpen", "raven_german_open_2004.pdn", 1, 0, {}},
    // Its Result tag says 1/2-1/2 but the move text ends with "*".
    FileCase{"doubleCornerDyke", "raven_sample_double_corner_dyke.pdn", 1, 0, {}, false, {
        "The Result tag \"1/2-1/2\" differs from the result * that ends the move text; the tag's result is kept "
        "in line 16 (game #1)"}},
    // Not English draughts: the first moves are refused.
    FileCase{"italianDraughts", "other_variants/italian_campionato_assoluto_2005.pdn", 0, 53, {
        "Illegal move (21-17) in line 8 (game #1)"}, true},
    FileCase{"poolCheckers", "other_variants/pool_3_vs_1_king_theory.phn", 0, 1, {"Illegal move (21-14) in line 16 (game #1)"}}
), RowName{});
// clang-format on

} // namespace
} // namespace cb::test
