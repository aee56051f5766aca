// Writes seed inputs for the index-pages target: small library files whose games are stored as
// the import stores them (importPdnFile: the position index through SaveBatch), in pages of 512
// and 1,024 bytes so that the index is a tree of several levels within the fuzzer's 64 KB:
//   cb_fuzz_makeindexpagesseeds OUTFOLDER FILE.pdn
// The games are the first ones of the file; a seed of more than 64 KB is left out.
#include "database.h"
#include "libraryfile.h"
#include "libraryimportsink.h"
#include "pdnimportprogress.h"
#include "sessionflags.h"
#include "silentprompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct QuietProgress : cb::PdnImportProgress {
    void setStatus(const std::string&) override {}
    bool stopRequested() override { return false; }
    void reportError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

constexpr qint64 MaxSeedBytes = 65536;

// The first `games` games of pdn (each starting at a line "[Event").
std::string firstGames(const std::string& pdn, int games)
{
    std::size_t at = 0;
    for (int g = 0; g < games && at != std::string::npos; ++g) at = pdn.find("\n[Event", at + 1);
    return pdn.substr(0, at);
}

bool makeSeed(const QString& folder, const QString& name, int pageSize, const std::string& pdn)
{
    const QString path = folder + "/" + name;
    const QString templatePath = path + ".template";
    for (const QString& old : {path, templatePath}) QFile::remove(old);
    if (auto problem = cb::createTemplate(templatePath))
        return std::fprintf(stderr, "%s\n", qPrintable(*problem)), false;
    if (auto problem = cb::createLibrary(templatePath, path))
        return std::fprintf(stderr, "%s\n", qPrintable(*problem)), false;
    QFile::remove(templatePath);
    {
        cb::Database db;
        if (!db.open(path) || !db.execute(QStringLiteral("PRAGMA page_size = %1").arg(pageSize)) ||
            !db.execute(QStringLiteral("VACUUM")))
            return std::fprintf(stderr, "%s\n", qPrintable(db.lastError())), false;
        if (!pdn.empty()) {
            const QString file = path + ".pdn";
            std::ofstream(file.toStdString(), std::ios::binary) << pdn;
            cb::SilentPrompter prompter;
            cb::SessionFlags flags;
            QuietProgress progress;
            const cb::PdnImportSummary summary = cb::importPdnFile(
                db, prompter, flags, progress, file.toStdString(), cb::PdnImportMode::KeepGoing);
            QFile::remove(file);
            std::printf("%s: %s ", qPrintable(name), summary.message.c_str());
        }
        if (!db.execute(QStringLiteral("VACUUM")))
            return std::fprintf(stderr, "%s\n", qPrintable(db.lastError())), false;
    }
    const qint64 bytes = QFile(path).size();
    std::printf("%s: %lld bytes in pages of %d\n", qPrintable(name), static_cast<long long>(bytes), pageSize);
    if (bytes > MaxSeedBytes) {
        std::printf("  left out: more than %lld bytes\n", static_cast<long long>(MaxSeedBytes));
        QFile::remove(path);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: cb_fuzz_makeindexpagesseeds OUTFOLDER FILE.pdn\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    std::ifstream in(argv[2], std::ios::binary);
    const std::string pdn((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (pdn.empty()) return std::fprintf(stderr, "cannot read %s\n", argv[2]), 1;
    struct Seed {
        const char* name;
        int pageSize;
        int games;
    };
    const Seed seeds[] = {{"empty-512", 512, 0}, {"one-512", 512, 1},     {"three-512", 512, 3},
                          {"eight-512", 512, 8}, {"twelve-512", 512, 12}, {"twentyfour-512", 512, 24},
                          {"two-1024", 1024, 2}, {"six-1024", 1024, 6}};
    for (const Seed& seed : seeds)
        if (!makeSeed(out, seed.name, seed.pageSize,
                      seed.games == 0 ? std::string() : firstGames(pdn, seed.games)))
            return 1;
    return 0;
}
