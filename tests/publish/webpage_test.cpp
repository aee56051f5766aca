// The web page in a real browser: headless Chromium loads it from a file, its script sets the
// position the address names (or the keys step to), and the board read from the page's DOM is
// the position the program computes; a screenshot shows the same pieces on their squares. The
// page's own text: escaped, and nothing fetched from anywhere.
#include "webpage.h"

#include "gamestorage.h"
#include "gametestsupport.h"
#include "pagecheck.h"
#include "publishedgame.h"
#include "publishfiles.h"
#include "publishtestgames.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

class WebPageTest : public PublishTest {
protected:
    QString write(const std::vector<ListedGame>& games, const QString& name)
    {
        const QString path = m_out.filePath(name);
        const PublishSummary summary = writeGamesWebPage(db(), games, path, QStringLiteral("Test games"));
        EXPECT_FALSE(summary.error) << summary.error->toStdString();
        return path;
    }
    static QString read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QTemporaryDir m_out;
};

TEST_F(WebPageTest, SelfContainedWithTheGamesTextEscaped)
{
    const QString page = read(write({{m_random, -1}, {m_short, -1}}, QStringLiteral("games.html")));
    ASSERT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
    // Style and script inline; no address outside the page but the SVG namespace.
    EXPECT_FALSE(
        page.contains(QRegularExpression(QStringLiteral("<(script|img|link|iframe)[^>]*\\b(src|href)="))));
    QString outside = page;
    outside.remove(QStringLiteral("http://www.w3.org/2000/svg"));
    EXPECT_FALSE(outside.contains(QStringLiteral("http:")));
    EXPECT_FALSE(outside.contains(QStringLiteral("https:")));
    EXPECT_FALSE(outside.contains(QStringLiteral("@import")));
    EXPECT_TRUE(page.contains(QStringLiteral("<style>")));
    // The texts of the game as text, never as markup.
    EXPECT_TRUE(page.contains(QStringLiteral("Club &lt;Open&gt; &amp; &quot;Final&quot;")));
    EXPECT_TRUE(page.contains(QStringLiteral("A &lt;b&gt;bold&lt;/b&gt; &amp; &#39;quoted&#39; idea")));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>bold")));
    EXPECT_EQ(page.count(QStringLiteral("<section class=\"game\"")), 2);
}

class WebPageInBrowser : public WebPageTest {
protected:
    void SetUp() override
    {
        WebPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CB_GTEST_NEEDS_TOOL("chromium", "chromium");
    }

    static QString url(const QString& path, const QString& fragment)
    {
        QUrl address = QUrl::fromLocalFile(path);
        if (!fragment.isEmpty()) address.setFragment(fragment);
        return address.toString(QUrl::FullyEncoded);
    }

    QString dom(const QString& path, const QString& fragment)
    {
        QString why;
        const std::optional<QString> d = browserDom(url(path, fragment), why);
        EXPECT_TRUE(d) << why.toStdString();
        return d.value_or(QString());
    }

    // A copy of the page at path, named name, with script run after the page's own.
    QString withScript(const QString& path, const QString& script, const QString& name)
    {
        QString html = read(path);
        html.replace(QStringLiteral("</body>"),
                     QStringLiteral("<script>") + script + QStringLiteral("</script>\n</body>"));
        const QString copy = m_out.filePath(name);
        QFile file(copy);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html.toUtf8());
        return copy;
    }
};

TEST_F(WebPageInBrowser, TheAddressSetsThePositionTheProgramComputes)
{
    GameDocument& random = load(m_random);
    const std::vector<Position>& after = random.positionsAfter();
    const auto pieces = [&after](int e) {
        const Position& p = after[static_cast<std::size_t>(e)];
        return std::popcount(p.black | p.white);
    };
    const int capture = firstEntry(random, [&](int e) {
        // A multiple capture: two pieces fewer than the position the move was played from.
        for (int before = e - 1; before >= 0; --before)
            if (random.moves().level(before) <= random.moves().level(e))
                return random.moves().level(before) == random.moves().level(e) &&
                       pieces(before) - pieces(e) >= 2;
        return false;
    });
    ASSERT_GT(capture, 0) << "the random game makes no multiple capture";
    const int king =
        firstEntry(random, [&after](int e) { return after[static_cast<std::size_t>(e)].kings != 0; });
    ASSERT_GT(king, 0);
    const int variation = firstEntry(random, [&random](int e) { return random.moves().level(e) > 1; });
    ASSERT_GT(variation, 0);
    GameDocument& setUp = load(m_setUp);

    struct Case {
        std::string name;
        std::int64_t game;
        QString fragment;
        int entry; // the entry the page must show
    };
    const std::vector<Case> cases{
        {"after a multiple capture", m_random, QStringLiteral("game=%1&move=%2").arg(m_random).arg(capture),
         capture},
        {"a king on the board", m_random, QStringLiteral("game=%1&move=%2").arg(m_random).arg(king), king},
        {"inside a variation", m_random, QStringLiteral("game=%1&move=%2").arg(m_random).arg(variation),
         variation},
        {"a set-up start", m_setUp, QStringLiteral("game=%1&move=0").arg(m_setUp), 0},
        {"a set-up game's end", m_setUp,
         QStringLiteral("game=%1&move=%2").arg(m_setUp).arg(setUp.moveCount()), setUp.moveCount()},
        {"past the last entry", m_setUp, QStringLiteral("game=%1&move=9999").arg(m_setUp), setUp.moveCount()},
        {"no address: the first game where it is shown", m_random, QString(), lastTrunkEntry(random)},
    };
    const QString path = write({{m_random, -1}, {m_setUp, -1}, {m_short, -1}}, QStringLiteral("games.html"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString page = dom(path, c.fragment);
        GameDocument& doc = load(c.game);
        EXPECT_EQ(domAttribute(page, QStringLiteral("status"), QStringLiteral("data-game")),
                  QString::number(c.game));
        EXPECT_EQ(domAttribute(page, QStringLiteral("status"), QStringLiteral("data-entry")),
                  QString::number(c.entry));
        EXPECT_EQ(domBoard(page), webBoardText(doc.positionsAfter()[static_cast<std::size_t>(c.entry)]));
    }
}

TEST_F(WebPageInBrowser, OneGamesPageAndItsMoveLinks)
{
    const QString path = m_out.filePath(QStringLiteral("short.html"));
    PublishedGame game;
    ASSERT_FALSE(publishedGame(db(), load(m_short), false, game));
    ASSERT_FALSE(writeGameWebPage(game, path, &db()));
    const QString page = dom(path, QStringLiteral("move=3"));
    EXPECT_EQ(domBoard(page), webBoardText(game.positions[3]));
    // The move shown is marked among the moves, and the chooser of games stays hidden.
    EXPECT_TRUE(
        page.contains(QRegularExpression(QStringLiteral("<a class=\"move current\"[^>]*data-entry=\"3\""))));
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("<label id=\"chooser-label\" hidden"))));
    // Every move links to its entry.
    for (int e = 1; e <= 6; ++e)
        EXPECT_TRUE(page.contains(QStringLiteral("href=\"#move=%1\" data-entry=\"%1\"").arg(e))) << e;
}

// The keys step as the game window's move text does: Left and Up to the entry before, Right and
// Down as Next, Home to the start, End to the last entry.
TEST_F(WebPageInBrowser, KeysStepAsTheGameWindow)
{
    const QString path = write({{m_random, -1}}, QStringLiteral("keys.html"));
    GameDocument& doc = load(m_random);
    const int variation = firstEntry(doc, [&doc](int e) { return doc.moves().level(e) > 1; });
    ASSERT_GT(variation, 1);
    // From the move before a variation's first move: Right follows the line past the variation,
    // Left walks back through it entry by entry.
    const int from = variation - 1;
    const std::vector<std::pair<const char*, GameDocument::MoveKey>> keys{
        {"ArrowRight", GameDocument::MoveKey::Right}, {"ArrowRight", GameDocument::MoveKey::Right},
        {"ArrowLeft", GameDocument::MoveKey::Left},   {"ArrowLeft", GameDocument::MoveKey::Left},
        {"ArrowUp", GameDocument::MoveKey::Up},       {"ArrowDown", GameDocument::MoveKey::Down},
        {"End", GameDocument::MoveKey::End},          {"ArrowLeft", GameDocument::MoveKey::Left},
        {"Home", GameDocument::MoveKey::Home},        {"ArrowRight", GameDocument::MoveKey::Right}};
    // The keys typed after the page's own script, each followed by a note of the entry shown.
    QString script = QStringLiteral("var trail = [];");
    for (const auto& [name, key] : keys)
        script +=
            QStringLiteral("document.dispatchEvent(new KeyboardEvent('keydown', {key: '%1', bubbles: true}));"
                           "trail.push(document.getElementById('status').getAttribute('data-entry'));")
                .arg(QLatin1String(name));
    script +=
        QStringLiteral("var note = document.createElement('p'); note.id = 'trail';"
                       "note.setAttribute('data-trail', trail.join(',')); document.body.appendChild(note);");
    const QString typed = withScript(path, script, QStringLiteral("typed.html"));
    ASSERT_TRUE(doc.positionAtEntry(from));
    QStringList trail;
    for (const auto& key : keys) {
        doc.handleMoveTextKey(key.second);
        trail << QString::number(doc.currentEntry());
    }

    const QString page = dom(typed, QStringLiteral("move=%1").arg(from));
    EXPECT_EQ(domAttribute(page, QStringLiteral("trail"), QStringLiteral("data-trail")),
              trail.join(QLatin1Char(',')));
    EXPECT_EQ(domBoard(page), webBoardText(doc.position()));
}

// A comment in a right-to-left script stands among moves written left to right: the moves after
// it must still show in their order, not turned round with it.
TEST_F(WebPageInBrowser, MovesAfterARightToLeftCommentKeepTheirOrder)
{
    const std::optional<int> notSpecified = GameStorage(db()).notSpecifiedPlayer();
    ASSERT_TRUE(notSpecified);
    // Each pair of moves in the order they stand: the second on a later line, or right of the first.
    const QString order = QStringLiteral(
        "var links = document.querySelectorAll('a.move'); var out = [];"
        "for (var i = 1; i < links.length; i++) {"
        "  var a = links[i - 1].getBoundingClientRect(), b = links[i].getBoundingClientRect();"
        "  if (!(b.top > a.bottom - 2 || (Math.abs(b.top - a.top) < 2 && b.left >= a.right - 1)))"
        "    out.push(links[i - 1].textContent + ' / ' + links[i].textContent);"
        "}"
        "var note = document.createElement('p'); note.id = 'order';"
        "note.setAttribute('data-wrong', out.join(';')); note.setAttribute('data-moves', links.length);"
        "document.body.appendChild(note);");
    const std::vector<std::pair<std::string, std::string>> comments{
        {"Hebrew", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d"},
        {"Arabic", "\xd9\x86\xd9\x82\xd9\x84\xd8\xa9 \xd8\xac\xd9\x8a\xd8\xaf\xd8\xa9"},
    };
    for (const auto& [name, comment] : comments) {
        SCOPED_TRACE(name);
        GameDocument& doc = m_docs.make();
        doc.setNotSpecifiedPlayer(*notSpecified);
        ASSERT_TRUE(play(doc, "11-15 23-19 9-14 22-17 5-9 17-13"));
        ASSERT_TRUE(doc.positionAtEntry(2));
        ASSERT_TRUE(doc.Annotate("", comment));
        PublishedGame game;
        ASSERT_FALSE(publishedGame(db(), doc, false, game));
        const QString path = m_out.filePath(QString::fromStdString(name) + QStringLiteral(".html"));
        ASSERT_FALSE(writeGameWebPage(game, path, &db()));
        const QString page = dom(withScript(path, order, QStringLiteral("order.html")), QString());
        EXPECT_EQ(domAttribute(page, QStringLiteral("order"), QStringLiteral("data-moves")),
                  QStringLiteral("6"));
        EXPECT_EQ(domAttribute(page, QStringLiteral("order"), QStringLiteral("data-wrong")), QString());
    }
}

TEST_F(WebPageInBrowser, AScreenshotShowsThePiecesOnTheirSquares)
{
    GameDocument& doc = load(m_random);
    const int king = firstEntry(
        doc, [&doc](int e) { return doc.positionsAfter()[static_cast<std::size_t>(e)].kings != 0; });
    ASSERT_GT(king, 0);
    const QString path = write({{m_random, -1}}, QStringLiteral("shot.html"));
    QString why;
    const std::optional<QImage> shot =
        browserScreenshot(url(path, QStringLiteral("move=%1").arg(king)), QSize(1200, 900), why);
    ASSERT_TRUE(shot) << why.toStdString();
    const std::vector<QRectF> boards = boardsIn(*shot);
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_GT(boards[0].width(), 300);
    EXPECT_EQ(boardShown(*shot, boards[0]),
              webBoardText(doc.positionsAfter()[static_cast<std::size_t>(king)]));
}

} // namespace
} // namespace cb::test
