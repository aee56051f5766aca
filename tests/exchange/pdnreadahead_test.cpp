// The read-ahead of the import, reading a file in parts on several threads, against one
// PdnImport run over the whole file on one thread: the same games in the same order, with the
// same numbers, lines, bytes read, notes, information and records, and the same error texts,
// in every mode, for files whose games run across the parts' starts (failed games, a "[" in a
// comment, games without a result, a game starting on its predecessor's last line), with every
// kind of line end.
#include "readaheadcompare.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace cb::test {
namespace {

std::string game(const std::string& event, const std::string& moves, const std::string& end = "\n\n")
{
    return "[Event \"" + event + "\"]\n[Black \"Ames, B.\"]\n[White \"Cole\"]\n[Result \"*\"]\n" + moves + end;
}

// Games of every kind that matters to where a part may start and where the reading of a game
// ends, many times over, so that parts of any size start inside each of them.
std::string awkwardFile(const std::string& lineEnd)
{
    std::string text = "\xEF\xBB\xBF";
    for (int round = 0; round < 6; ++round) {
        const std::string r = std::to_string(round);
        text += game("plain " + r, "1. 11-15 23-19 2. 8-11 22-17 *");
        text += game("illegal " + r, "1. 11-15 11-16 *");
        text += "{ a comment between games that holds a tag section:\n[Event \"not a game\"]\n}\n";
        text += game("after comment " + r, "1. 9-14 22-18 *");
        text += "% an escape line\n[Event \"broken tag " + r + "\n[Black \"x\"]\n11-15 *\n";
        text += game("no result " + r, "1. 10-14 24-20 2. 14-18", "\n");
        text += game("variation " + r, "1. 11-15 (1. 9-14 31-99) 23-19 *");
        text += "[Event \"same line " + r + "\"]\n11-15 23-19 * [Event \"right after\"]\n12-16 *\n";
        text += "; a line comment\n[Event \"stray text\"] junk ] ] 11-15 1-0\n";
        text += game("mismatch " + r, "1. 11-15 23-19 1-0");
        text += game("long", "1. 11-15 {a comment\nof two lines} 23-19 2. 8-11 22-17 3. 9-13 17-14 *");
    }
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += lineEnd;
        else
            out += c;
    }
    return out;
}

// Games that keep-going reading ends at the next game or keeps with notes, many times over: a
// comment and a tag value left open, a stray "[" in a closed and in an open variation, a game of
// many broken variations. Seven games a round, three of which fail.
std::string brokenGamesFile()
{
    std::string brokenVariations = "1. 11-15 ";
    for (int i = 0; i < 30; ++i) brokenVariations += "(9-14\" 23-19) ";
    std::string text;
    for (int round = 0; round < 5; ++round) {
        const std::string r = std::to_string(round);
        text += game("plain " + r, "1. 11-15 23-19 *");
        text += game("comment left open " + r, "1. 11-15 {oops 23-19 *");
        text += game("after it " + r, "1. 9-14 22-18 *");
        text += "[Event \"tag left open " + r + "]\n[Result \"*\"]\n\n1. 10-14 *\n\n";
        text += game("stray bracket " + r, "1. 10-14 ( [5m ) 23-19 *");
        text += game("stray bracket left open " + r, "1. 10-14 ( 9-13 [5m 23-19 *");
        text += game("broken variations " + r, brokenVariations + "*");
    }
    return text;
}

class PdnReadAheadParts : public testing::Test {
protected:
    std::string write(const std::string& text)
    {
        const std::string path = m_folder.filePath(QStringLiteral("file%1.pdn").arg(++m_files)).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    void expectSameReading(const std::string& text, const std::string& what)
    {
        const std::string path = write(text);
        for (PdnImportMode mode : {PdnImportMode::StopAtError, PdnImportMode::KeepGoing, PdnImportMode::AskAtError}) {
            const std::vector<Seen> once = readOnce(text, mode);
            for (std::size_t partBytes : {std::size_t{1}, std::size_t{45}, std::size_t{300}, PdnReadAhead::PartBytes}) {
                for (int threads : {1, 3}) {
                    const std::vector<Seen> parts = readInParts(path, mode, threads, partBytes);
                    ASSERT_EQ(parts.size(), once.size())
                        << what << ", mode " << static_cast<int>(mode) << ", parts of " << partBytes;
                    for (std::size_t i = 0; i < once.size(); ++i)
                        ASSERT_EQ(parts[i], once[i]) << what << ", mode " << static_cast<int>(mode) << ", parts of "
                                                     << partBytes << ", " << threads << " threads, event " << i;
                }
            }
        }
    }

private:
    QTemporaryDir m_folder;
    int m_files = 0;
};

TEST_F(PdnReadAheadParts, ReadsAwkwardFilesAsOneRunDoes)
{
    for (const char* lineEnd : {"\n", "\r\n", "\r"}) expectSameReading(awkwardFile(lineEnd), "awkward file");
    // A game at the very end of a file without a final line end, and a file of one game.
    expectSameReading(awkwardFile("\n") + "[Event \"last\"]\n11-15 23-19 *", "no final line end");
    expectSameReading(game("only", "1. 11-15 *"), "one game");
    expectSameReading("", "empty file");
}

// Where the reading of a broken game ends, and so where the next game starts, does not depend on
// where a part starts: parts that start inside the broken games give what one run gives, and
// that is every game of the file, failed or read.
TEST_F(PdnReadAheadParts, ReadsBrokenGamesAsOneRunDoes)
{
    const std::string text = brokenGamesFile();
    expectSameReading(text, "broken games");
    for (PdnImportMode mode : {PdnImportMode::KeepGoing, PdnImportMode::AskAtError}) {
        const std::vector<Seen> once = readOnce(text, mode);
        ASSERT_EQ(once.size(), 35u);
        EXPECT_EQ(std::count_if(once.begin(), once.end(), [](const Seen& s) { return !s.error.empty(); }), 15);
        EXPECT_EQ(once[1].error, "A comment is not closed in line 11 (game #2)");
        EXPECT_EQ(once[3].error, "The Event tag value is not closed in line 19 (game #4)");
        EXPECT_EQ(once[5].error, "1 closing bracket(s) missing in line 34 (game #6)");
        const auto kept = [](const Seen& s) {
            std::size_t n = 0;
            for (std::size_t at = s.notes.find("kept as a comment"); at != std::string::npos;
                 at = s.notes.find("kept as a comment", at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(kept(once[4]), 1u);
        EXPECT_EQ(kept(once.back()), 30u);
    }
}

TEST_F(PdnReadAheadParts, ReportsAFileThatCannotBeRead)
{
    PdnReadAhead reading((std::filesystem::path(write("")).parent_path() / "missing.pdn").string(),
                         PdnImportMode::StopAtError);
    std::optional<PdnReadAhead::Event> event = reading.next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->number, 0);
    EXPECT_NE(event->error.find("could not be read"), std::string::npos) << event->error;
    EXPECT_FALSE(reading.next());
    EXPECT_TRUE(reading.unreadable());
}

// Files that are no regular file are refused before anything is read: a FIFO would block the
// reading threads, /dev/zero never end, and a folder is no text.
TEST_F(PdnReadAheadParts, RefusesWhatIsNoRegularFile)
{
    const std::filesystem::path folder = std::filesystem::path(write("")).parent_path();
    const std::string fifo = (folder / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& [path, reason] :
         {std::pair{fifo, "it is a FIFO, not a regular file"},
          std::pair{folder.string(), "it is a folder, not a file"},
          std::pair{std::string("/dev/zero"), "it is a device, not a regular file"}}) {
        PdnReadAhead reading(path, PdnImportMode::KeepGoing);
        std::optional<PdnReadAhead::Event> event = reading.next();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->number, 0);
        EXPECT_EQ(event->error, "The file " + path + " could not be read: " + reason + ".");
        EXPECT_FALSE(reading.next());
        EXPECT_TRUE(reading.unreadable());
    }
}

// Read events until the reading ends; the games read and the last event.
std::pair<int, std::optional<PdnReadAhead::Event>> readToTheEnd(PdnReadAhead& reading)
{
    int games = 0;
    std::optional<PdnReadAhead::Event> last;
    while (std::optional<PdnReadAhead::Event> event = reading.next()) {
        if (event->game) ++games;
        last = std::move(event);
    }
    return {games, std::move(last)};
}

// A reading thread that fails (memory running out) ends the reading with its reason after the
// games read before, instead of ending the program.
TEST_F(PdnReadAheadParts, AReadingThreadThatFailsEndsTheReadingWithItsReason)
{
    std::string text;
    for (int g = 0; g < 400; ++g) text += game("g" + std::to_string(g), "1. 11-15 23-19 *");
    const std::string path = write(text);
    struct Failing {
        Failing() { PdnReadAhead::failReadingAfter(150); }
        ~Failing() { PdnReadAhead::failReadingAfter(0); }
    } failing;
    PdnReadAhead reading(path, PdnImportMode::KeepGoing, 3, 300);
    const auto [games, last] = readToTheEnd(reading);
    EXPECT_LT(games, 400);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->number, 0);
    EXPECT_EQ(last->error,
              "The file " + path + " could not be read: the reading failed (there is not enough memory).");
    EXPECT_TRUE(reading.unreadable());
}

// Another program cuts the file short while it is read: the bytes past its new end read as
// zeros instead of ending the program, and the reading says so at its end.
TEST_F(PdnReadAheadParts, AFileCutShortWhileItIsReadIsReportedAtTheEnd)
{
    std::string text;
    for (int g = 0; g < 4000; ++g) text += game("g" + std::to_string(g), "1. 11-15 23-19 *");
    const std::string path = write(text);
    PdnReadAhead reading(path, PdnImportMode::KeepGoing, 2, 300);
    std::optional<PdnReadAhead::Event> first = reading.next();
    ASSERT_TRUE(first && first->game);
    ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    const auto [games, last] = readToTheEnd(reading);
    EXPECT_LT(games, 3999);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->number, 0);
    EXPECT_EQ(last->error,
              "The file " + path +
                  " could not be read to its end: another program cut it short while it was read.");
    EXPECT_TRUE(reading.unreadable());
}

// A file in which no line starts a game (every game on one line, as some programs write them)
// is one part. Its reading waits for the consumer once it holds its bound of games, and frees
// the documents handed back as it goes, instead of holding every game of the file (a one-line
// file of 46 MB took 1 GB); it gives every game.
TEST_F(PdnReadAheadParts, APartOfManyGamesHoldsNoMoreThanItsBound)
{
    constexpr int Games = 6000;
    std::string text;
    for (int g = 0; g < Games; ++g) text += "[Event \"g" + std::to_string(g) + "\"] 1. 11-15 23-19 * ";
    const std::string path = write(text);
    // The part's games handed on, and those the consumer took over from it at once and has not
    // yet given out.
    constexpr std::size_t Bound = 2 * (PdnReadAhead::PartEvents + PdnReadAhead::BatchEvents);
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        PdnReadAhead reading(path, PdnImportMode::StopAtError, threads);
        std::optional<PdnReadAhead::Event> event = reading.next();
        ASSERT_TRUE(event && event->game);
        // Nothing is taken meanwhile: the reading runs on up to its bound, and no further.
        std::size_t held = 0;
        for (int wait = 0; wait < 30 && held <= Bound; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            held = reading.heldGames();
        }
        EXPECT_LE(held, Bound);
        // Every game taken and handed back: the documents go while the part is read, so what is
        // held stays within the bound and the documents handed back since the reading last
        // handed games on.
        int games = 1;
        std::size_t mostHeld = 0;
        while ((event = reading.next())) {
            ASSERT_TRUE(event->game) << event->error;
            EXPECT_EQ(event->number, ++games);
            reading.release(std::move(event->game->doc));
            mostHeld = std::max(mostHeld, reading.heldGames());
        }
        EXPECT_EQ(games, Games);
        EXPECT_LE(mostHeld, Bound + PdnReadAhead::PartEvents + PdnReadAhead::BatchEvents);
        EXPECT_FALSE(reading.unreadable());
    }
}

TEST_F(PdnReadAheadParts, StopsReadingWhenTold)
{
    std::string text;
    for (int g = 0; g < 2000; ++g) text += game("g" + std::to_string(g), "1. 11-15 23-19 *");
    PdnReadAhead reading(write(text), PdnImportMode::StopAtError, 3, 200);
    for (int g = 1; g <= 10; ++g) {
        std::optional<PdnReadAhead::Event> event = reading.next();
        ASSERT_TRUE(event && event->game);
        EXPECT_EQ(event->number, g);
    }
    reading.stop();
    EXPECT_FALSE(reading.next());
}

} // namespace
} // namespace cb::test
