// Games the program made itself (variations, comments, markers, set-up starts with either side
// to move, games without moves, games without a result), stored, exported in PDN style with
// move numbers and imported again: every game comes back with the same record text, comments
// and markers.
#include "gameexport.h"
#include "gamestorage.h"
#include "libraryimportsink.h"

#include "fen.h"
#include "gametestsupport.h"
#include "librarytest.h"
#include "recordingprogress.h"
#include "storagetestsupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

class ImportRoundTrip : public LibraryTest {
protected:
    // Stores one game: from fen (the standard start when empty), a random game of `plies` moves
    // with `variations` variations, and the result text.
    void storeGame(const char* fen, std::uint64_t seed, int plies, int variations, const char* result)
    {
        GameDocument& doc = docs.make();
        doc.setNotSpecifiedPlayer(*GameStorage(db()).notSpecifiedPlayer());
        if (*fen) {
            Position start;
            ASSERT_FALSE(parseFen(fen, start));
            ASSERT_FALSE(doc.setStartPosition(start));
        }
        if (plies > 0) addRandomGame(doc, seed, plies, variations);
        GameInformation info = doc.information();
        info.result = result;
        doc.applyInformation(info);
        ASSERT_FALSE(GameStorage(db()).save(doc, docs.prompter, docs.flags));
    }

    std::vector<std::string> gameRows(int gameId)
    {
        std::vector<std::string> out =
            rows(db(), R"(SELECT "Initial Position/Moves" FROM "Games" WHERE "GameID" = ?)", {gameId});
        for (const char* table : {"Move Comments", "Move Qualities"}) {
            const char* field = std::string(table) == "Move Comments" ? "Comment" : "Quality";
            for (const std::string& row :
                 rows(db(),
                      QStringLiteral(R"(SELECT "Number", %1 FROM %2 WHERE "GameID" = ? ORDER BY "Number")")
                          .arg(quotedName(field), quotedName(table)),
                      {gameId}))
                out.push_back(std::string(table) + " " + row);
        }
        return out;
    }

    Documents docs{false};
};

TEST_F(ImportRoundTrip, EveryExportedGameImportsAsTheSameRecord)
{
    struct Made {
        const char* fen;
        int plies;
        int variations;
        const char* result;
    };
    const Made made[] = {
        {"", 60, 3, "1-0"},
        {"", 80, 5, "0-1"},
        {"", 40, 8, "1/2-1/2"},
        {"", 30, 2, ""},
        // White moves first: the export numbers its first ply "1... ".
        {"W:W21-32:B1-12", 50, 4, "1-0"},
        {"B:W18,24,27,28,K10,K15:B12,16,20,K22,K25,K29", 30, 3, "0-1"},
        // A problem position without moves, and the standard start without moves.
        {"W:W31,24,K14:BK29,22,16", 0, 0, ""},
        {"", 0, 0, "1/2-1/2"},
    };
    int games = 0;
    for (std::uint64_t round = 0; round < 3; ++round)
        for (const Made& m : made)
            storeGame(m.fen, 7 * round + static_cast<std::uint64_t>(games++), m.plies, m.variations,
                      m.result);

    ExportSettings settings;
    settings.options = {true, false, true};
    std::string file;
    for (int id = 1; id <= games; ++id) {
        GameDocument& doc = docs.make();
        ASSERT_FALSE(GameStorage(db()).load(doc, id));
        std::string text;
        ASSERT_FALSE(gameExportFileText(db(), doc, settings, text));
        file += text;
    }
    const QString path = m_library.file(QStringLiteral("exported.pdn"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.data(), static_cast<qint64>(file.size()));
    out.close();

    RecordingProgress progress;
    SessionFlags flags;
    const PdnImportSummary summary =
        importPdnFile(db(), docs.prompter, flags, progress, path.toStdString(), PdnImportMode::StopAtError);
    ASSERT_EQ(progress.errorLog(), "");
    ASSERT_EQ(summary.imported, games);
    for (int id = 1; id <= games; ++id) {
        SCOPED_TRACE("game " + std::to_string(id));
        EXPECT_EQ(gameRows(games + id), gameRows(id));
    }
    // The games really carry what the round trip must keep.
    EXPECT_GT(count(db(), "Move Comments", R"("GameID" <= ?)", {games}), 0);
    EXPECT_GT(count(db(), "Move Qualities", R"("GameID" <= ?)", {games}), 0);
}

} // namespace
} // namespace cb::test
