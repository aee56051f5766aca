/*
 * Checks that a single-field lookup, by text or by key, returns exactly the matching row's field
 * and Null otherwise. The fixture's helpers run both directions on the Events table: one inserts a
 * description and gives its new key, the others turn text into key and key into text. Expected
 * keys such as 1 for an empty description rely on rows already in the database that the fixture
 * supplies.
 */
#include "lookups.h"

#include "librarytest.h"

#include <gtest/gtest.h>

namespace cb {
namespace {

class LookupTest : public test::LibraryTest {
protected:
    qint64 addEvent(const QString& description)
    {
        // A failed insert becomes -1, so a caller can tell it from a real key by testing for a
        // value above 0.
        return db()
            .insert(R"(INSERT INTO "Events" ("Event Description") VALUES (?))", {description})
            .value_or(-1);
    }
    QVariant eventId(const QVariant& description)
    {
        return lookupByText(db(), "Events", "EventID", "Event Description", description);
    }
    QVariant eventText(const QVariant& id)
    {
        return lookupByKey(db(), "Events", "Event Description", "EventID", id);
    }
};

TEST_F(LookupTest, TextsWithApostrophesRoundTrip)
{
    // Pasted unescaped into SQL, the last text would turn the condition into one that is true for
    // every row.
    const QStringList texts{"O'Neill Cup", "''", "'", "Jack's ' quoted \"name\"", "x' OR '1'='1"};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const qint64 id = addEvent(text);
        ASSERT_GT(id, 0) << db().lastError().toStdString();
        EXPECT_EQ(eventId(text), QVariant(id));
        EXPECT_EQ(eventText(id).toString(), text);
    }
}

TEST_F(LookupTest, TextsCompareExactly)
{
    addEvent("Open");
    EXPECT_TRUE(eventId("open").isNull());
    EXPECT_TRUE(eventId("Open ").isNull());
    EXPECT_TRUE(eventId("x' OR '1'='1").isNull());
    // The not-specified event of the template is the row with the empty description.
    EXPECT_EQ(eventId(""), QVariant(1));
}

TEST_F(LookupTest, NullWhenNothingMatchesOrTheKeyIsNull)
{
    EXPECT_TRUE(eventId(QVariant()).isNull());
    EXPECT_TRUE(eventText(QVariant()).isNull());
    EXPECT_TRUE(eventText(999).isNull());
    EXPECT_TRUE(eventId("Never Held").isNull());
    EXPECT_TRUE(lookupByKey(db(), "Results", "Result Description", "ResultID", "not a number").isNull());
    // A field that is Null reads as Null as well.
    EXPECT_TRUE(lookupByKey(db(), "Markers", "Marker Characters", "MarkerID", 1).isNull());
}

TEST_F(LookupTest, KeysGiveTheirFields)
{
    EXPECT_EQ(lookupByKey(db(), "Results", "Result Description", "ResultID", 3).toString(), "1/2-1/2");
    // The key is passed as text here, and "4" must still find row 4.
    EXPECT_EQ(lookupByKey(db(), "Results", "Result Score", "ResultID", QVariant("4")).toInt(), 4);
    EXPECT_EQ(lookupByText(db(), "Markers", "MarkerID", "Marker Characters", "!!").toInt(), 3);
    EXPECT_EQ(lookupByText(db(), "Players", "PlayerID", "Last Name", "").toInt(), 1);
}

TEST_F(LookupTest, EngineFailureGivesNullAndTheReason)
{
    EXPECT_TRUE(lookupByKey(db(), "Events", "No Such Field", "EventID", 1).isNull());
    // Null alone looks the same as no match, so the error text has to name the field.
    EXPECT_NE(db().lastError().indexOf("No Such Field"), -1) << db().lastError().toStdString();
}

} // namespace
} // namespace cb
