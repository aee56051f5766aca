// The position index read from the library file's own pages (the cold mask and similarity
// scans): any file the engine opens is read on one thread and on several, and the read either
// ends with false or gives what the engine itself reads of the three code columns, in code
// order. Never a crash, and never other codes where the engine reads the rows without an error.
//
// Input: the bytes of a library file, written to a file of this process and opened read-only
// inside a read transaction, as the scans open it.
#include "indexpages.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Codes {
    std::vector<std::uint32_t> c1, c2, c3;
    bool operator==(const Codes&) const = default;
};

// The file of this process, removed when the process ends.
const std::string& libraryPath()
{
    struct File {
        std::string path = "/tmp/cb-fuzz-indexpages-" + std::to_string(::getpid()) + ".db";
        ~File() { ::unlink(path.c_str()); }
    };
    static const File file;
    return file.path;
}

bool write(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

bool execute(sqlite3* engine, const char* sql)
{
    return sqlite3_exec(engine, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The three columns as the engine reads them; false on any error of the engine.
bool throughEngine(sqlite3* engine, Codes& codes)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(engine,
                           R"(SELECT "Position1to4", "Position5to8", "Position9to12" FROM "Positions" )"
                           R"(ORDER BY "Position1to4", "Position5to8", "Position9to12")",
                           -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int column = 0; column < 3; ++column)
            if (sqlite3_column_type(statement, column) != SQLITE_INTEGER) {
                sqlite3_finalize(statement);
                return false;
            }
        codes.c1.push_back(static_cast<std::uint32_t>(sqlite3_column_int(statement, 0)));
        codes.c2.push_back(static_cast<std::uint32_t>(sqlite3_column_int(statement, 1)));
        codes.c3.push_back(static_cast<std::uint32_t>(sqlite3_column_int(statement, 2)));
    }
    sqlite3_finalize(statement);
    return step == SQLITE_DONE;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = libraryPath();
    for (const char* suffix : {"-journal", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
    if (!write(path, data, size)) return 0;
    sqlite3* engine = nullptr;
    if (sqlite3_open_v2(path.c_str(), &engine, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(engine);
        return 0;
    }
    // The read starts on the schema, as a scan's does.
    if (execute(engine, "BEGIN") && execute(engine, "SELECT count(*) FROM sqlite_schema")) {
        Codes engineCodes;
        const bool engineRead = throughEngine(engine, engineCodes);
        for (unsigned threads : {1u, 3u}) {
            Codes pages;
            if (!cb::loadCodesFromPages(engine, threads, pages.c1, pages.c2, pages.c3)) continue;
            if (pages.c1.size() != pages.c2.size() || pages.c1.size() != pages.c3.size()) std::abort();
            if (engineRead && !(pages == engineCodes)) std::abort();
        }
    }
    execute(engine, "ROLLBACK");
    sqlite3_close(engine);
    return 0;
}
