/*
 * Checks reading and writing single entries of an ini file, byte for byte, and the reading of
 * numbers from its values. Most tests write a file with given contents, make one call and compare
 * the value or the whole file with what is expected, along with the messages the prompter
 * recorded. Reading ignores the case of sections and keys while writing matches it exactly, and
 * several cases pin down what follows from that. The later tests make writes fail and require the
 * old contents to survive.
 */
#include "settingsfile.h"

#include "scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace cb {
namespace {

// Opened without the Text flag, so carriage returns and byte order marks reach the comparison
// unchanged.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// WriteOnly alone truncates, so a test can call this again to start from fresh contents.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A settings file in a fresh folder, with the prompter that records its error boxes.
class SettingsFileTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath("crownb2.ini"); }
    // Writes the file before the object exists. The object refers to the fixture's prompter, so
    // its error boxes turn up in m_prompter.shown, where they add up over all objects of a test
    // until cleared.
    SettingsFile settingsWith(const QByteArray& contents)
    {
        writeBytes(path(), contents);
        return SettingsFile(path(), m_prompter);
    }

    QTemporaryDir m_dir;
    test::ScriptedPrompter m_prompter;
};

struct ReadCase {
    const char* name;
    QByteArray contents;
    const char* key;
    const char* expected; // "<default>" when the default comes back
};

// GoogleTest finds this by the namespace of ReadCase, so it has to stay beside the type; without
// it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadSettingTest : public SettingsFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadSettingTest, FindsTheFirstEntryOfTheFirstMatchingSection)
{
    const ReadCase& c = GetParam();
    const SettingsFile settings = settingsWith(c.contents);
    EXPECT_EQ(settings.ReadSetting("Settings", c.key, "<default>"), QString(c.expected));
    // A key that is not found is an ordinary result: the default comes back without an error box.
    EXPECT_TRUE(m_prompter.shown.empty());
}

// The rules behind the cases: a section line must match as a whole, a key must start its line and
// be followed at once by "=", and the value is everything after that first "=", blanks included.
// The search ends with the first matching section. In "[Settings]\nTop=1\n[settings]\nLeft=2\n"
// the second section is therefore not looked at and Left gives the default.
const ReadCase readCases[] = {
    {"ExactEntry", "[Settings]\nLeft=100\nTop=50\n", "Top", "50"},
    {"SectionAndKeyInLowerCase", "[settings]\nleft=100\n", "Left", "100"},
    {"SectionInMixedCase", "[SETTINGS]\nLEFT=7\n", "Left", "7"},
    {"KeyInAnotherSectionOnly", "[CheckerFont]\nLeft=5\n[Settings]\nTop=1\n", "Left", "<default>"},
    {"NextSectionBeforeTheKey", "[Settings]\n[Other]\nLeft=3\n", "Left", "<default>"},
    {"LongerKeyIsNoMatch", "[Settings]\nLeftX=5\n", "Left", "<default>"},
    {"BlankBeforeEqualsIsNoMatch", "[Settings]\nLeft =5\n", "Left", "<default>"},
    {"IndentedKeyIsNoMatch", "[Settings]\n Left=5\n", "Left", "<default>"},
    {"SectionLineIsNotTrimmed", "[Settings] \nLeft=5\n", "Left", "<default>"},
    {"LastLineEndsInACarriageReturnAlone", "[Settings]\nLeft=5\r", "Left", "5"},
    {"ValueKeepsLaterEqualsSigns", "[Settings]\nDatabase=/data/a=b/x.db\n", "Database", "/data/a=b/x.db"},
    {"ValueKeepsItsBlanks", "[Settings]\nWordProcessor= my editor \n", "WordProcessor", " my editor "},
    {"EmptyValueIsAValue", "[Settings]\nDatabase=\n", "Database", ""},
    {"FirstOfTwoEntriesWins", "[Settings]\nLeft=1\nLeft=2\n", "Left", "1"},
    {"OnlyTheFirstMatchingSectionCounts", "[Settings]\nTop=1\n[settings]\nLeft=2\n", "Left", "<default>"},
    {"CrLfLineBreaks", "[Settings]\r\nLeft=100\r\nTop=3\r\n", "Left", "100"},
    {"LastLineWithoutBreak", "[Settings]\nLeft=7", "Left", "7"},
    {"NoSectionAtAll", "Left=1\n", "Left", "<default>"},
    {"EmptyFile", "", "Left", "<default>"},
    {"ByteOrderMarkBeforeTheSection", "\xef\xbb\xbf[Settings]\r\nLeft=3\r\n", "Left", "3"},
    {"Utf8Value", "[Settings]\nDatabase=/home/jos\xc3\xa9/games.db\n", "Database",
     "/home/jos\xc3\xa9/games.db"},
};

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, ReadSettingTest, ::testing::ValuesIn(readCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both byte arrays are the whole file, so a case also fails when a line other than the entry's
// changes.
struct WriteCase {
    const char* name;
    QByteArray before;
    const char* key;
    const char* value;
    QByteArray after;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriteSettingTest : public SettingsFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteSettingTest, ChangesOnlyTheEntry)
{
    const WriteCase& c = GetParam();
    SettingsFile settings = settingsWith(c.before);
    EXPECT_TRUE(settings.WriteSetting("Settings", c.key, c.value));
    EXPECT_EQ(readBytes(path()), c.after);
    EXPECT_TRUE(m_prompter.shown.empty());
    // Only the settings file may remain; a write that works through a temporary copy has to have
    // renamed or removed it by now.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"crownb2.ini"})
        << "temporary file left behind";
}

// Writing replaces the first entry whose section and key match in case, adds a missing key at the
// end of its section, and adds a missing section at the end of the file. A replaced line keeps its
// own ending, even none or a lone carriage return; an added line takes the break the file uses.
// "[Settings]\r" has no complete break yet: it is first completed to "\r\n", and the added line
// then ends in "\n".
const WriteCase writeCases[] = {
    {"ReplacesTheEntry", "[Settings]\nLeft=1\nTop=2\n", "Left", "5", "[Settings]\nLeft=5\nTop=2\n"},
    {"InsertsBeforeTheNextSection", "[Settings]\nTop=2\n[CheckerFont]\nX=1\n", "Left", "5",
     "[Settings]\nTop=2\nLeft=5\n[CheckerFont]\nX=1\n"},
    {"InsertsRightAfterAnEmptySection", "[Settings]\n[CheckerFont]\n", "Left", "5",
     "[Settings]\nLeft=5\n[CheckerFont]\n"},
    {"AppendsAtTheEndOfTheLastSection", "[Settings]\nTop=2\n", "Left", "5", "[Settings]\nTop=2\nLeft=5\n"},
    {"AppendsAMissingSection", "[CheckerFont]\nX=1\n", "Left", "5",
     "[CheckerFont]\nX=1\n[Settings]\nLeft=5\n"},
    {"LowerCaseSectionIsAnotherSection", "[settings]\nleft=100\n", "Left", "5",
     "[settings]\nleft=100\n[Settings]\nLeft=5\n"},
    {"LowerCaseKeyIsAnotherKey", "[Settings]\nleft=1\n", "Left", "5", "[Settings]\nleft=1\nLeft=5\n"},
    {"LongerKeyIsKept", "[Settings]\nLeftX=1\n", "Left", "5", "[Settings]\nLeftX=1\nLeft=5\n"},
    {"SameKeyInAnotherSectionIsKept", "[Other]\nLeft=1\n[Settings]\nTop=2\n", "Left", "5",
     "[Other]\nLeft=1\n[Settings]\nTop=2\nLeft=5\n"},
    {"OnlyTheFirstEntryIsReplaced", "[Settings]\nLeft=1\nLeft=2\n", "Left", "5",
     "[Settings]\nLeft=5\nLeft=2\n"},
    {"KeepsCrLfLineBreaks", "[Settings]\r\nTop=2\r\n", "Left", "5", "[Settings]\r\nTop=2\r\nLeft=5\r\n"},
    {"KeepsCrLfWhenAppendingASection", "[Other]\r\nX=1\r\n", "Left", "5",
     "[Other]\r\nX=1\r\n[Settings]\r\nLeft=5\r\n"},
    {"BreaksALastLineWithoutBreak", "[Settings]\nTop=2", "Left", "5", "[Settings]\nTop=2\nLeft=5\n"},
    {"ReplacesALastLineWithoutBreak", "[Settings]\nLeft=1", "Left", "5", "[Settings]\nLeft=5"},
    {"EmptyFile", "", "Left", "5", "[Settings]\nLeft=5\n"},
    // Found by fuzzing: a lone CR at the end made the first write append a second section,
    // which the next write then filled as well.
    {"CompletesALoneCarriageReturnAtTheEnd", "[Settings]\r", "Left", "5", "[Settings]\r\nLeft=5\n"},
    {"ReplacesAValueEndingInALoneCarriageReturn", "[Settings]\nLeft=1\r", "Left", "5", "[Settings]\nLeft=5\r"},
    {"EmptyValue", "[Settings]\nDatabase=/x.db\n", "Database", "", "[Settings]\nDatabase=\n"},
    {"ValueWithEqualsSign", "[Settings]\n", "Database", "/a=b.db", "[Settings]\nDatabase=/a=b.db\n"},
    {"KeepsAByteOrderMark", "\xef\xbb\xbf[Settings]\nLeft=1\n", "Left", "5", "\xef\xbb\xbf[Settings]\nLeft=5\n"},
    {"OtherLinesKeepTheirBytes", "[Other]\nName=\xe9t\xe9\n; note\n\n[Settings]\nLeft=1\n", "Left", "5",
     "[Other]\nName=\xe9t\xe9\n; note\n\n[Settings]\nLeft=5\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteSettingTest, ::testing::ValuesIn(writeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The write finds no "[Settings]" in that exact case and appends a section with Left=200. The
// reader ignores case and stops at the first section, "[settings]", so it still returns 100
// although the write succeeded.
TEST_F(SettingsFileTest, ReaderKeepsFindingTheLowerCaseEntryAfterAWrite)
{
    SettingsFile settings = settingsWith("[settings]\nleft=100\n");
    ASSERT_TRUE(settings.WriteSetting("Settings", "Left", "200"));
    EXPECT_EQ(settings.ReadSetting("Settings", "Left", "0"), "100");
}

TEST_F(SettingsFileTest, WrittenValuesReadBack)
{
    SettingsFile settings = settingsWith("[Settings]\n[CheckerFont]\n");
    ASSERT_TRUE(settings.WriteSetting("Settings", "Sort", "Date - Descending,Game # - Ascending,"));
    ASSERT_TRUE(settings.WriteSetting("Settings", "Database", "/srv/O'Neill=club.db"));
    // Has to replace the first Sort entry: were it added as a second one, the reader would return
    // the older value.
    ASSERT_TRUE(settings.WriteSetting("Settings", "Sort", "Black - Ascending,"));
    EXPECT_EQ(settings.ReadSetting("Settings", "Sort", ""), "Black - Ascending,");
    EXPECT_EQ(settings.ReadSetting("settings", "database", ""), "/srv/O'Neill=club.db");
}

// A value the file cannot hold as one line (a file name with a line break in it) is refused: written,
// its lines would become entries or sections of their own and hide the entries after them.
TEST_F(SettingsFileTest, AValueWithALineBreakIsRefusedAndTheFileKept)
{
    // Windowstate stands after the entry to be written. With the first value in the file, a
    // "[CheckerFont]" line would come between the two and end the section before Windowstate is
    // reached.
    const QByteArray before = "[Settings]\nRecent1=\nWindowstate=2\n";
    for (const char* value : {"/tmp/a\n[CheckerFont]\nb.db", "/tmp/a\rWindowstate=0.db"}) {
        SCOPED_TRACE(value);
        // The prompter outlives both rounds, and each round counts exactly one message.
        m_prompter.shown.clear();
        SettingsFile settings = settingsWith(before);
        EXPECT_FALSE(settings.WriteSetting("Settings", "Recent1", value));
        EXPECT_EQ(readBytes(path()), before);
        EXPECT_EQ(settings.ReadSetting("Settings", "Windowstate", "<default>"), "2");
        ASSERT_EQ(m_prompter.shown.size(), 1u);
        EXPECT_EQ(m_prompter.last().title, "Error!");
        EXPECT_NE(m_prompter.last().text.find("Recent1"), std::string::npos) << m_prompter.last().text;
    }
}

TEST_F(SettingsFileTest, MissingFileShowsTheErrorAndIsNeverCreated)
{
    SettingsFile settings(path(), m_prompter);
    // Even a read reports the missing file, unlike a missing key, and then falls back to the
    // default; with the refused write this makes the two messages counted below.
    EXPECT_EQ(settings.ReadSetting("Settings", "Left", "42"), "42");
    EXPECT_FALSE(settings.WriteSetting("Settings", "Left", "5"));
    EXPECT_FALSE(QFile::exists(path()));
    ASSERT_EQ(m_prompter.shown.size(), 2u);
    for (const Message& m : m_prompter.shown) {
        EXPECT_EQ(m.title, "Error!");
        EXPECT_EQ(m.icon, MessageIcon::Exclamation);
        EXPECT_NE(m.text.find("No such file"), std::string::npos) << m.text;
    }
}

TEST_F(SettingsFileTest, FailedReplaceLeavesTheFileIntact)
{
    // A name so long that no temporary file can be made beside it: the write cannot
    // complete, and the settings file must keep its contents.
    const QString longPath = m_dir.filePath(QString(250, QLatin1Char('s')) + ".ini");
    const QByteArray before = "[Settings]\nLeft=1\n";
    // The name has 250 + 4 = 254 characters. It just fits the usual limit of 255, so this file can
    // be made, while a temporary name a few characters longer cannot.
    writeBytes(longPath, before);
    SettingsFile settings(longPath, m_prompter);
    EXPECT_FALSE(settings.WriteSetting("Settings", "Left", "5"));
    EXPECT_EQ(readBytes(longPath), before);
    ASSERT_EQ(m_prompter.shown.size(), 1u);
    EXPECT_EQ(m_prompter.last().title, "Error!");
    EXPECT_NE(m_prompter.last().text.find("could not be replaced"), std::string::npos)
        << m_prompter.last().text;
    // Whatever the failed write had begun must be gone, leaving the settings file alone.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1);
}

// Each file operation of a write failed in turn: the file keeps its bytes, no temporary copy
// is left beside it, the failure is shown once with the system's words, and the write after it
// goes through.
TEST_F(SettingsFileTest, EachFailedFileOperationLeavesTheFileAsItWas)
{
    const QByteArray before = "[Settings]\r\nLeft=1\r\nTop=2\r\n";
    SettingsFile settings = settingsWith(before);
    int failed = 0;
    // Round n lets the nth file operation of one write fail. When a write has fewer than n
    // operations, the failure is still pending afterwards and the loop ends with a write that went
    // through; 100 is only a bound against running on without end.
    for (int n = 1; n < 100; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n));
        m_prompter.shown.clear();
        settings.failFileOperationAt(n);
        const bool written = settings.WriteSetting("Settings", "Left", "5");
        // Asked before the count is set back to 0, since that also clears the pending state this
        // depends on.
        const bool reached = !settings.failurePending();
        settings.failFileOperationAt(0);
        if (!reached) {
            EXPECT_TRUE(written);
            break;
        }
        ++failed;
        EXPECT_FALSE(written);
        // Since each failed round leaves the file as it was, all rounds start from the same
        // contents without writing it again.
        EXPECT_EQ(readBytes(path()), before);
        // Hidden files are listed too, so a temporary copy with a leading dot would also be
        // noticed.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"crownb2.ini"});
        ASSERT_EQ(m_prompter.shown.size(), 1u);
        EXPECT_EQ(m_prompter.last().title, "Error!");
        EXPECT_NE(m_prompter.last().text.find("(injected)"), std::string::npos) << m_prompter.last().text;
    }
    // Rounds 1 to 4 fail and round 5 goes through. The number follows the file operations of a
    // write and has to be changed with them.
    EXPECT_EQ(failed, 4);
    EXPECT_EQ(readBytes(path()), "[Settings]\r\nLeft=5\r\nTop=2\r\n");
}

struct NumericCase {
    const char* name;
    const char* text;
    double expected;
};

void PrintTo(const NumericCase& c, std::ostream* os)
{
    *os << c.name;
}

// Needs no settings file, since numericValue works on the text alone.
class NumericValueTest : public ::testing::TestWithParam<NumericCase> {};

TEST_P(NumericValueTest, ReadsTheLeadingNumber)
{
    // Compares doubles exactly: a text such as "2.9" must give the same nearest double as the
    // literal in the table.
    EXPECT_EQ(numericValue(GetParam().text), GetParam().expected);
}

// Leading blanks are skipped and reading stops at the first character that cannot continue the
// number, so "12abc" gives 12; text without a leading number gives 0 rather than an error. The
// huge values lie beyond a 32-bit integer but below 2 to the power of 53, so a double holds them
// exactly and they must come back unclamped.
const NumericCase numericCases[] = {
    {"Plain", "12", 12},
    {"TrailingLetters", "12abc", 12},
    {"Letters", "abc", 0},
    {"Empty", "", 0},
    {"LeadingBlanks", "  7", 7},
    {"Negative", "-15", -15},
    {"Fraction", "2.9", 2.9},
    {"FractionBelowOne", "0.5", 0.5},
    {"Huge", "99999999999999", 99999999999999.0},
    {"HugeNegative", "-99999999999999", -99999999999999.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, NumericValueTest, ::testing::ValuesIn(numericCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cb
