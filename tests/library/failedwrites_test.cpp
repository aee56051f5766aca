// Failed writes leave everything as it was: each statement of a game save, a delete, a PDN
// import and a reference-list edit is made to fail in turn (the engine seam of Database), until
// the operation gets through. After every failure the library holds exactly what it held before
// (for the import: the games of the batches already committed, nothing of the failed one), the
// failure carries the engine's message, and the next operation works.
#include "database.h"
#include "gamestorage.h"
#include "gametestsupport.h"
#include "librarycheck.h"
#include "libraryimportsink.h"
#include "librarytest.h"
#include "positionindex.h"
#include "recordingprogress.h"
#include "referencedata.h"
#include "storagetestsupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace cb::test {
namespace {

const char* const Injected = "disk I/O error (injected)";

// Every table of the library, row for row.
std::map<std::string, std::vector<std::string>> contents(Database& db)
{
    std::map<std::string, std::vector<std::string>> all;
    for (const char* table : {"Games", "Players", "Events", "Sites", "Results", "Markers", "Move Comments",
                              "Move Qualities", "Positions"})
    {
        std::vector<std::string> lines = rows(db, QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        std::sort(lines.begin(), lines.end());
        all[table] = std::move(lines);
    }
    return all;
}

class FailedWrites : public LibraryTest {
protected:
    // Runs op with its n-th statement failing, n = 1, 2, ... until op runs fewer than n
    // statements; `op` returns the failure's message, nothing on success. After each failure the
    // library must be unchanged. Returns how many statements failed in turn.
    int failEachStatementInTurn(const std::function<std::optional<QString>()>& op)
    {
        for (int n = 1; n < 10000; ++n) {
            const auto before = contents(db());
            db().failStatementAt(n);
            const std::optional<QString> failure = op();
            const bool reached = !db().failurePending();
            db().failStatementAt(0);
            if (!reached) {
                EXPECT_FALSE(failure) << failure->toStdString();
                return n - 1;
            }
            EXPECT_TRUE(failure) << "statement " << n << " failed and the operation still reported success";
            if (!failure) return n;
            EXPECT_TRUE(failure->contains(Injected)) << "statement " << n << ": " << failure->toStdString();
            EXPECT_EQ(contents(db()), before) << "statement " << n << " left a change behind";
            if (testing::Test::HasFailure()) return n;
        }
        ADD_FAILURE() << "the operation never got through";
        return 0;
    }

    GameDocument& newGame(const std::string& moves)
    {
        GameDocument& doc = m_docs.make();
        doc.setNotSpecifiedPlayer(GameStorage(db()).notSpecifiedPlayer().value_or(0));
        EXPECT_TRUE(play(doc, moves));
        return doc;
    }

    Documents m_docs{false};
};

TEST_F(FailedWrites, GameSaveNewAndAgain)
{
    GameStorage storage(db());
    GameDocument& doc = newGame("11-15 23-19 ( 22-17 ) 8-11 22-17");
    doc.positionAtEntry(2);
    doc.Annotate("!", "a sound reply");
    auto save = [&]() -> std::optional<QString> {
        const std::int64_t number = doc.gameNumber();
        const std::optional<SaveFailure> failure = storage.save(doc, m_docs.prompter, m_docs.flags);
        if (!failure) return std::nullopt;
        EXPECT_EQ(doc.gameNumber(), number);
        EXPECT_TRUE(doc.isModified());
        return failure->message;
    };
    EXPECT_GT(failEachStatementInTurn(save), 5);
    EXPECT_EQ(count(db(), "Games"), 1);

    // Saving the stored game again writes a new row and removes the old one's comments.
    doc.positionAtEntry(3);
    doc.Annotate("?", "weaker");
    doc.setModified(true);
    EXPECT_GT(failEachStatementInTurn(save), 5);
    EXPECT_EQ(count(db(), "Games"), 1);
    EXPECT_EQ(count(db(), "Move Comments"), 2);
    LibraryCheckReport report;
    EXPECT_FALSE(LibraryCheck(db()).run([](const QString& p) { ADD_FAILURE() << p.toStdString(); }, report));
}

TEST_F(FailedWrites, GameDelete)
{
    GameStorage storage(db());
    GameDocument& doc = newGame("9-14 22-17 11-15");
    ASSERT_FALSE(storage.save(doc, m_docs.prompter, m_docs.flags));
    EXPECT_GE(failEachStatementInTurn([&] { return storage.deleteGame(doc.gameNumber()); }), 1);
    EXPECT_EQ(count(db(), "Games"), 0);
}

TEST_F(FailedWrites, ReferenceListEdits)
{
    ReferenceData data(db());
    std::optional<qint64> added;
    failEachStatementInTurn([&]() -> std::optional<QString> {
        added = data.addRow(ReferenceTable::Players, {"Tinsley", "Marion", "USA", "", "", ""});
        return added ? std::nullopt : std::optional<QString>(db().lastError());
    });
    ASSERT_TRUE(added);
    failEachStatementInTurn([&]() -> std::optional<QString> {
        if (data.updateRow(ReferenceTable::Players, *added, {"Tinsley", "Marion F.", "USA", "", "", ""}))
            return std::nullopt;
        return db().lastError();
    });
    failEachStatementInTurn([&]() -> std::optional<QString> {
        if (data.deleteRow(ReferenceTable::Players, *added)) return std::nullopt;
        return db().lastError();
    });
    EXPECT_EQ(count(db(), "Players", R"("Last Name" = 'Tinsley')"), 0);
}

// An import in batches of two games: a failure keeps the batches committed before it and
// nothing of its own, says how many games were stored, and the next import works.
class FailedImport : public FailedWrites, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        FailedWrites::SetUp();
        PositionIndex::useEngineInterface(GetParam());
    }
    void TearDown() override
    {
        PositionIndex::useEngineInterface(true);
        FailedWrites::TearDown();
    }
};

TEST_P(FailedImport, KeepsTheCommittedBatchesOnly)
{
    QByteArray pdn;
    const char* const moves[] = {"1. 11-15 23-19 {c} 2. 8-11 22-17 1-0", "1. 9-14 22-17 2. 11-15 25-22 0-1",
                                 "1. 10-15 21-17 2. 11-16 (6-10) 17-13 *"};
    for (int g = 0; g < 5; ++g)
        pdn += "[Black \"B" + QByteArray::number(g) + "\"]\n[White \"W" + QByteArray::number(g) + "\"]\n" +
               moves[g % 3] + "\n\n";
    const QString path = m_library.file("five.pdn");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdn);
    }
    const int players = count(db(), "Players");
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 2000);
        TempLibrary library;
        ASSERT_TRUE(library.ok());
        library.db().failStatementAt(n);
        RecordingProgress progress;
        SessionFlags flags;
        const PdnImportSummary summary = importPdnFile(library.db(), m_docs.prompter, flags, progress,
                                                       path.toStdString(), PdnImportMode::StopAtError, 2);
        const bool reached = !library.db().failurePending();
        library.db().failStatementAt(0);
        const int stored = count(library.db(), "Games");
        if (!reached) {
            EXPECT_EQ(progress.errorLog(), "");
            EXPECT_EQ(stored, 5);
            EXPECT_GT(n, 20) << "too few statements failed in turn";
            break;
        }
        if (progress.errors.empty()) {
            // A statement the run can do without (the engine settings of a bulk run).
            EXPECT_EQ(stored, 5) << "statement " << n;
            continue;
        }
        SCOPED_TRACE("statement " + std::to_string(n) + ": " + progress.errorLog());
        EXPECT_NE(progress.errorLog().find(Injected), std::string::npos);
        EXPECT_EQ(summary.imported, stored);
        EXPECT_EQ(summary.message.rfind(std::to_string(stored) + " games imported", 0), 0) << summary.message;
        // A failure at a game past the committed ones also says that the games read between
        // were not stored.
        const std::size_t at = progress.errorLog().find("(game #");
        if (at != std::string::npos && std::stoi(progress.errorLog().substr(at + 7)) > stored + 1) {
            EXPECT_NE(progress.errorLog().find("since the last commit w"), std::string::npos);
        }
        // Whole batches only, with exactly their players (on a server, whose new players are
        // committed as they are added, the players of the games read before the failure too),
        // and an index that agrees.
        EXPECT_TRUE(stored % 2 == 0) << stored;
        if (onServer()) {
            EXPECT_GE(count(library.db(), "Players"), players + 2 * stored);
            EXPECT_LE(count(library.db(), "Players"), players + 2 * 5);
        } else {
            EXPECT_EQ(count(library.db(), "Players"), players + 2 * stored);
        }
        LibraryCheckReport report;
        std::vector<std::string> problems;
        EXPECT_FALSE(LibraryCheck(library.db()).run([&](const QString& p) { problems.push_back(p.toStdString()); },
                                                    report));
        EXPECT_EQ(problems, std::vector<std::string>{});
        EXPECT_EQ(report.staleEntries, 0);
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Flush, FailedImport, testing::Bool(),
                         [](const auto& info) { return info.param ? "EngineInterface" : "QtSql"; });

} // namespace
} // namespace cb::test
