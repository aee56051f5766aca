// Library upkeep over a real archive: the PDN file is imported into a new library, one game in
// ten is deleted and another one in ten saved again under a new number, the library is checked
// and compacted, and the compacted library is then imported into a second new library.
//
// Prints the time and rate of each step, the file sizes before and after the compaction with
// what it dropped, and the rate of the library import against the rate of the PDN import of
// the same games (both write through SaveBatch; the library import reads stored records in
// place of move text).
//
//   cb_bench_maintenance [PDN-FILE] [--folder DIR]
//     PDN-FILE       default the master archive of the shared data, pdn/oca_2.0.pdn
//     --folder DIR   where the libraries are made, default a temporary folder
#include "database.h"
#include "gamedocument.h"
#include "gamestorage.h"
#include "libraryfile.h"
#include "libraryimport.h"
#include "libraryimportsink.h"
#include "librarymaintenance.h"
#include "pdnimportprogress.h"
#include "savebatch.h"
#include "sessionflags.h"
#include "silentprompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace cb;
using Clock = std::chrono::steady_clock;

struct QuietPdnProgress : PdnImportProgress {
    void setStatus(const std::string&) override {}
    bool stopRequested() override { return false; }
    void reportError(const std::string&) override { ++errors; }
    int errors = 0;
};

struct NoStop : LibraryImportProgress {
    bool stopRequested(int, int) override { return false; }
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool newLibrary(const QString& templatePath, const QString& path, Database& db)
{
    if (const std::optional<QString> problem = createLibrary(templatePath, path)) {
        std::fprintf(stderr, "%s\n", qPrintable(*problem));
        return false;
    }
    if (!db.open(path)) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::string pdn = std::string(CB_SHARED_DATA_DIR) + "/pdn/oca_2.0.pdn";
    QString folderOption;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--folder" && i + 1 < argc)
            folderOption = QString::fromLocal8Bit(argv[++i]);
        else
            pdn = arg;
    }
    if (!QFileInfo::exists(QString::fromStdString(pdn))) {
        std::fprintf(stderr, "cb_bench_maintenance: no game file %s\n", pdn.c_str());
        return 1;
    }
    QTemporaryDir temporary;
    const QDir folder(folderOption.isEmpty() ? temporary.path() : folderOption);
    const QString templatePath = folder.filePath("crownb2t.db");
    const QString first = folder.filePath("archive.db");
    const QString second = folder.filePath("copy.db");
    for (const QString& f : {templatePath, first, second}) QFile::remove(f);
    if (const std::optional<QString> problem = createTemplate(templatePath)) {
        std::fprintf(stderr, "%s\n", qPrintable(*problem));
        return 1;
    }

    SilentPrompter prompter;
    SessionFlags flags;
    Database db;
    if (!newLibrary(templatePath, first, db)) return 1;

    auto start = Clock::now();
    QuietPdnProgress pdnProgress;
    const PdnImportSummary pdnSummary =
        importPdnFile(db, prompter, flags, pdnProgress, pdn, PdnImportMode::KeepGoing);
    const double pdnSeconds = secondsSince(start);
    const double pdnRate = pdnSummary.imported / pdnSeconds;
    std::printf("PDN import:      %6d games in %7.2f s, %7.0f games/s (%d failed)\n", pdnSummary.imported,
                pdnSeconds, pdnRate, pdnSummary.failed);

    start = Clock::now();
    int deleted = 0;
    int saved = 0;
    {
        // In one batch, as a long session of edits would leave the library.
        GameStorage storage(db);
        SaveBatch batch(db);
        flags.interactive = false;
        if (batch.begin()) return 1;
        for (int id = 1; id <= pdnSummary.imported + pdnSummary.failed; ++id) {
            if (id % 10 == 3) {
                if (!storage.deleteGame(id)) ++deleted;
            } else if (id % 10 == 7) {
                GameDocument doc(prompter, flags);
                if (!storage.load(doc, id) && !batch.save(doc)) ++saved;
            }
        }
        if (batch.finish()) return 1;
        flags.interactive = true;
    }
    std::printf("Upkeep:          %6d games deleted, %d saved again, in %.2f s\n", deleted, saved,
                secondsSince(start));

    start = Clock::now();
    const CompactionReport report = compactLibrary(db);
    const double compactSeconds = secondsSince(start);
    if (!report.ok()) {
        std::fprintf(stderr, "compaction failed: %s\n", qPrintable(report.error.value_or(report.reopenError.value_or(""))));
        return 1;
    }
    std::printf("Check + compact: %7.2f s; %lld bytes before, %lld after (%.1f%%); dropped %lld index entries, "
                "%lld positions, %lld comment and marker rows\n",
                compactSeconds, static_cast<long long>(report.sizeBefore), static_cast<long long>(report.sizeAfter),
                100.0 * static_cast<double>(report.sizeAfter) / static_cast<double>(report.sizeBefore),
                static_cast<long long>(report.droppedEntries), static_cast<long long>(report.droppedRows),
                static_cast<long long>(report.droppedNotes));

    Database copy;
    if (!newLibrary(templatePath, second, copy)) return 1;
    NoStop noStop;
    start = Clock::now();
    const LibraryImportSummary summary = importLibrary(copy, first, prompter, flags, noStop);
    const double importSeconds = secondsSince(start);
    const double importRate = summary.imported / importSeconds;
    std::printf("Library import:  %6d games in %7.2f s, %7.0f games/s (%d failed)\n", summary.imported,
                importSeconds, importRate, summary.failed);
    std::printf("Library import against PDN import: %.2f times the games per second\n", importRate / pdnRate);
    std::printf("Compacted library %lld bytes, its imported copy %lld bytes\n",
                static_cast<long long>(QFileInfo(first).size()), static_cast<long long>(QFileInfo(second).size()));
    return summary.error ? 1 : 0;
}
