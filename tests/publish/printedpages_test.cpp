// The printed pages read back from their PDF as a reader sees them: pdftotext finds the
// information, the moves with their numbers, markers and comments, and a page number on every
// page; pdftoppm's picture of a page shows every piece of each diagram on its square.
#include "printedpages.h"

#include "gamestorage.h"
#include "gametestsupport.h"
#include "pagecheck.h"
#include "publishedgame.h"
#include "publishfiles.h"
#include "publishtestgames.h"
#include "squares.h"
#include "webpage.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

class PrintedPagesTest : public PublishTest {
protected:
    void SetUp() override
    {
        PublishTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CB_GTEST_NEEDS_TOOL("pdftotext", "poppler-utils");
        CB_GTEST_NEEDS_TOOL("pdftoppm", "poppler-utils");
        CB_GTEST_NEEDS_TOOL("pdfinfo", "poppler-utils");
    }

    QString pdf(const std::vector<ListedGame>& games, const QString& name)
    {
        const QString path = m_out.filePath(name);
        const PublishSummary summary = writeGamesPdf(db(), games, path, QStringLiteral("Test games"));
        EXPECT_FALSE(summary.error) << summary.error->toStdString();
        EXPECT_TRUE(summary.problems.empty());
        return path;
    }

    QString text(const QString& file)
    {
        QString why;
        const std::optional<QString> t = pdfText(file, why);
        EXPECT_TRUE(t) << why.toStdString();
        // Words as a reader reads them, whatever the columns of the layout.
        return t ? t->simplified() : QString();
    }

    // One game's printed pages as the PDF file named name, with the pages begun.
    std::pair<QString, int> printed(const PublishedGame& game, const QString& name)
    {
        const QString file = m_out.filePath(name);
        QPdfWriter writer(file);
        PrintedPages pages(writer);
        pages.addGame(game);
        EXPECT_TRUE(pages.finish());
        return {file, pages.pageCount()};
    }

    QImage page(const QString& file, int number, int dpi = 100)
    {
        QString why;
        const std::optional<QImage> image = pdfPage(file, number, dpi, why);
        EXPECT_TRUE(image) << why.toStdString();
        return image.value_or(QImage());
    }

    QTemporaryDir m_out;
};

TEST_F(PrintedPagesTest, TextHoldsInformationMovesMarkersCommentsAndPageNumbers)
{
    const QString file = pdf({{m_random, -1}, {m_setUp, -1}, {m_short, -1}}, QStringLiteral("games.pdf"));
    const QString all = text(file);
    QString why;
    const std::optional<int> pages = pdfPageCount(file, why);
    ASSERT_TRUE(pages) << why.toStdString();
    ASSERT_GE(*pages, 3); // every game starts a page of its own
    for (int p = 1; p <= *pages; ++p)
        EXPECT_TRUE(all.contains(QStringLiteral("Page %1").arg(p))) << "page number " << p;

    for (const QString& line :
         {QStringLiteral("Game #%1 - Smith,John v Jones,Ann").arg(m_random),
          QStringLiteral("Event: ") + QString::fromLatin1(Event), QStringLiteral("Site: Leeds"),
          QStringLiteral("Date: 12 March 1995"), QStringLiteral("Round/Game: 3"),
          QStringLiteral("Black: Smith,John"), QStringLiteral("White: Jones,Ann"),
          QStringLiteral("Result: 1-0"), QStringLiteral("Notes: Played in the last round."),
          QStringLiteral("Start position, Black to move"),
          QStringLiteral("Start position (set up), White to move")})
        EXPECT_TRUE(all.contains(line)) << line.toStdString();

    // The short game's moves: numbers, the variation in brackets, the marker after its move and
    // the comment after both, then the diagram of the position shown.
    EXPECT_TRUE(
        all.contains(QStringLiteral("1. 11-15 (1. 9-14 22-17) 23-19! A <b>bold</b> & 'quoted' idea 2. 8-11 "
                                    "22-17")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("After 22-17, Black to move")));

    // Every move of the random game, with its marker and comment, in order.
    GameDocument& doc = load(m_random);
    QStringList expected;
    for (int e = 1; e <= doc.moveCount(); ++e) {
        const MoveEntry& m = doc.moves().entry(e);
        expected << QString::fromStdString(m.text + m.marker);
        if (!m.comment.empty()) expected << QString::fromStdString(m.comment);
    }
    qsizetype at = all.indexOf(QStringLiteral("Start position, Black to move"));
    for (const QString& piece : expected) {
        const qsizetype found = all.indexOf(piece, at);
        ASSERT_NE(found, -1) << "missing or out of order: " << piece.toStdString();
        at = found + piece.size();
    }
    EXPECT_TRUE(all.contains(QStringLiteral("1-0")));
}

// The boards on a page image, each compared square by square with the position it stands for.
TEST_F(PrintedPagesTest, DiagramsShowTheStartAndThePositionShownPieceByPiece)
{
    struct Case {
        const char* name;
        std::int64_t game;
        int entry;
    };
    GameDocument& random = load(m_random);
    const auto kings = [&random](int e) {
        return random.positionsAfter()[static_cast<std::size_t>(e)].kings != 0;
    };
    const int withKings = firstEntry(random, kings);
    ASSERT_GT(withKings, 0) << "the random game crowns no king";
    GameDocument& setUp = load(m_setUp);
    ASSERT_GE(setUp.moveCount(), 4);

    for (const Case c :
         {Case{"kings in the middle of a game", m_random, withKings},
          Case{"a set-up start with kings", m_setUp, 3}, Case{"the end of a variation", m_short, 3}}) {
        SCOPED_TRACE(c.name);
        const QString file = pdf({{c.game, c.entry}}, QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        const QImage image = page(file, 1, 110);
        const std::vector<QRectF> boards = boardsIn(image);
        ASSERT_EQ(boards.size(), 2u) << "a start diagram and one of the position shown";
        // A board of 63.5 mm at 110 dots per inch, drawn as shapes at the page's resolution.
        EXPECT_NEAR(boards[0].width(), 63.5 / 25.4 * 110, 4);
        GameDocument& doc = load(c.game, c.entry);
        const std::vector<Position>& after = doc.positionsAfter();
        EXPECT_EQ(boardShown(image, boards[0]), webBoardText(after.front()));
        EXPECT_EQ(boardShown(image, boards[1]), webBoardText(after[static_cast<std::size_t>(c.entry)]));
    }

    // At its start a game has one diagram.
    const QString atStart = pdf({{m_short, 0}}, QStringLiteral("start.pdf"));
    EXPECT_EQ(boardsIn(page(atStart, 1)).size(), 1u);
}

TEST_F(PrintedPagesTest, TheWindowsBoardLookIsPrinted)
{
    // Rotated, monochrome and without square labels: the pieces stand where the rotated view
    // puts them, Black's pieces black.
    GameDocument& doc = load(m_setUp, 2);
    doc.rotate();
    PublishedGame game;
    ASSERT_FALSE(publishedGame(db(), doc, true, game));
    const QString file = m_out.filePath(QStringLiteral("look.pdf"));
    {
        QPdfWriter writer(file);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        PrintedPages pages(writer);
        ASSERT_TRUE(pages.isActive());
        pages.addGame(game);
        ASSERT_TRUE(pages.finish());
    }
    const QImage image = page(file, 1);
    const std::vector<QRectF> boards = boardsIn(image);
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boardShown(image, boards[1], true), webBoardText(doc.position()));
    // A black man's top is black, not red.
    for (int n = 1; n <= 32; ++n) {
        if (doc.position().at(n) != piece::BlackMan) continue;
        const QRectF square = boards[1];
        const int view = viewToBoard(indexFromStandard(n), true);
        const double size = square.width() / 8;
        const QColor centre = image.pixelColor(static_cast<int>(square.left() + (view % 8 + 0.5) * size),
                                               static_cast<int>(square.top() + (7 - view / 8 + 0.5) * size));
        EXPECT_LT(centre.red(), 90) << "square " << n;
    }
}

TEST_F(PrintedPagesTest, ALongGameRunsOverPagesWithItsTitleAtTheFootOfEach)
{
    // A comment long enough to fill pages of its own, and a word wider than the page.
    GameDocument& doc = load(m_short, 1);
    std::string comment;
    for (int i = 0; i < 2000; ++i) comment += "word" + std::to_string(i) + " ";
    comment += std::string(300, 'x');
    ASSERT_TRUE(doc.Annotate("", comment));
    PublishedGame game;
    ASSERT_FALSE(publishedGame(db(), doc, false, game));
    const auto [file, pageCount] = printed(game, QStringLiteral("long.pdf"));
    EXPECT_GE(pageCount, 3);
    QString why;
    const std::optional<QString> raw = pdfText(file, why);
    ASSERT_TRUE(raw) << why.toStdString();
    const QStringList pages = raw->split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QString page = pages[p].simplified();
        EXPECT_TRUE(page.endsWith(QStringLiteral("Game #%1 Page %2").arg(m_short).arg(p + 1)))
            << page.right(80).toStdString();
    }
    const QString all = raw->simplified();
    EXPECT_TRUE(all.contains(QStringLiteral("word0 word1")));
    EXPECT_TRUE(all.contains(QStringLiteral("word1999")));
    // The long word is cut at the page's edge, every letter kept.
    EXPECT_EQ(QString(all).remove(QLatin1Char(' ')).count(QStringLiteral("x")), 300);
}

// A comment in a right-to-left script reads right to left: its words stand on the line from
// right to left, a stretch of left-to-right words inside it keeps its order, and the moves and
// the bracket around it stay where they are.
TEST_F(PrintedPagesTest, ARightToLeftCommentIsPrintedRightToLeft)
{
    // Three Hebrew words without a letter in common, so that each letter tells its word.
    const std::vector<std::pair<QString, QString>> hebrew{
        {QStringLiteral("H1"), QString::fromUtf8("\xd7\x90\xd7\x91\xd7\x92")},
        {QStringLiteral("H2"), QString::fromUtf8("\xd7\x93\xd7\x94\xd7\x95")},
        {QStringLiteral("H3"), QString::fromUtf8("\xd7\x96\xd7\x97\xd7\x98")}};
    const std::optional<int> notSpecified = GameStorage(db()).notSpecifiedPlayer();
    ASSERT_TRUE(notSpecified);
    GameDocument& doc = m_docs.make();
    doc.setNotSpecifiedPlayer(*notSpecified);
    ASSERT_TRUE(play(doc, "11-15 ( 9-14 22-17 ) 23-19 8-11 22-17"));
    ASSERT_TRUE(doc.positionAtEntry(3)); // 22-17, the variation's last move
    ASSERT_TRUE(doc.Annotate(
        "", (hebrew[0].second + u' ' + hebrew[1].second + u' ' + hebrew[2].second).toStdString()));
    ASSERT_TRUE(doc.positionAtEntry(5)); // 8-11
    ASSERT_TRUE(doc.Annotate(
        "", (hebrew[1].second + QStringLiteral(" Smith Jones ") + hebrew[2].second).toStdString()));
    ASSERT_TRUE(doc.positionAtEntry(0));
    PublishedGame game;
    ASSERT_FALSE(publishedGame(db(), doc, false, game));
    const QString file = printed(game, QStringLiteral("rtl.pdf")).first;
    // The words of the moves' line where they stand (pdftotext -bbox), left to right; a Hebrew
    // word comes out letter by letter.
    QString why;
    const std::optional<QByteArray> boxes =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}, why);
    ASSERT_TRUE(boxes) << why.toStdString();
    static const QRegularExpression box(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    std::vector<std::pair<double, QString>> line;
    double movesTop = -1;
    for (const QRegularExpressionMatch& m : box.globalMatch(QString::fromUtf8(*boxes))) {
        if (movesTop < 0 && m.captured(3) == QStringLiteral("1.")) movesTop = m.captured(2).toDouble();
        if (movesTop >= 0 && std::abs(m.captured(2).toDouble() - movesTop) < 2)
            line.emplace_back(m.captured(1).toDouble(), m.captured(3));
    }
    std::sort(line.begin(), line.end());
    QStringList order;
    for (const auto& [x, text] : line) {
        QString shown = text;
        for (const auto& [name, word] : hebrew)
            if (text.size() == 1 && word.contains(text)) shown = name;
        if (order.isEmpty() || order.back() != shown || !shown.startsWith(u'H')) order << shown;
    }
    EXPECT_EQ(order.join(u' '),
              QStringLiteral("1. 11-15 (1. 9-14 22-17 H3 H2 H1 ) 23-19 2. 8-11 H3 Smith Jones H2 22-17"));
}

TEST_F(PrintedPagesTest, AListPrintsAsATableWithItsHeadingsOnEveryPage)
{
    // Enough rows for two pages.
    std::vector<std::int64_t> games;
    for (int i = 0; i < 40; ++i)
        for (const std::int64_t n : {m_random, m_setUp, m_short}) games.push_back(n);
    games.push_back(m_short + 1000); // deleted meanwhile
    const QString file = m_out.filePath(QStringLiteral("table.pdf"));
    PublishSummary summary;
    {
        QPdfWriter writer(file);
        PrintedPages pages(writer);
        summary = printGamesTable(pages, db(), games, QStringLiteral("Games List - 121 games"));
        ASSERT_TRUE(pages.finish());
    }
    EXPECT_FALSE(summary.error);
    EXPECT_EQ(summary.written, 120);
    ASSERT_EQ(summary.problems.size(), 1u);
    QString why;
    const std::optional<QString> raw = pdfText(file, why);
    ASSERT_TRUE(raw) << why.toStdString();
    const QStringList pages = raw->split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    for (const QString& page : pages) {
        const QString words = page.simplified();
        EXPECT_TRUE(words.contains(QStringLiteral("Game # Black White Result Date Event")))
            << words.left(200).toStdString();
    }
    const QString all = raw->simplified();
    EXPECT_TRUE(all.startsWith(QStringLiteral("Games List - 121 games")));
    EXPECT_EQ(all.count(QStringLiteral("Smith,John")), 40);
    EXPECT_TRUE(all.contains(QStringLiteral("12 March 1995")));
}

} // namespace
} // namespace cb::test
