/*
 * Opens a library a second time, runs the library check on it and turns each reported problem into
 * a failure of the running test.
 */
#include "librarytest.h"

#include "database.h"
#include "librarycheck.h"

namespace cb::test {

void expectSoundLibrary(const QString& path)
{
    Database check;
    if (!check.open(path)) {
        ADD_FAILURE() << "the library could not be opened for the check at the end: "
                      << check.lastError().toStdString();
        return;
    }
    LibraryCheckReport report;
    std::vector<std::string> problems;
    const std::optional<QString> error =
        LibraryCheck(check).run([&](const QString& problem) { problems.push_back(problem.toStdString()); }, report);
    // The message is evaluated only when the expectation fails, so error holds a value there.
    EXPECT_FALSE(error) << "the library check at the end stopped: " << error->toStdString();
    EXPECT_EQ(problems, std::vector<std::string>{}) << "the test left its library unsound";
}

} // namespace cb::test
