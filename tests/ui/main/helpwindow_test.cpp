/*
 * Checks the help window against a missing help file and against the real one, then checks the
 * real file's own anchors and links. Each test gets an empty temporary directory as the program's
 * home, so the help file exists there only when a test copies it in. A scripted prompter records
 * the messages the window would show, which lets the tests count and read them.
 */
#include "helpwindow.h"

#include "mainmenus.h"
#include "scriptedprompter.h"

#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using namespace cb;

namespace {

const QString ShippedHelp = QStringLiteral(CB_SOURCE_DIR "/src/app/help/crownb2.html");

// Collects capture group 1 of each match, so the pattern needs one group; repeated values collapse
// into one entry.
QSet<QString> matches(const QString& text, const QString& pattern)
{
    QSet<QString> found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext()) found.insert(it.next().captured(1));
    return found;
}

} // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void missingHelpFileIsReported();
    void opensAtContentsAndAtTopics();
    void shippedFileHasEveryTopicAndNoBrokenLink();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    test::ScriptedPrompter m_prompter;
};

void HelpWindowTest::init()
{
    // Replacing the pointer deletes the previous test's directory, so a help file copied there
    // cannot leak into this test.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    qputenv("CROWNBOOK_HOME", m_home->path().toLocal8Bit());
    m_prompter.clear();
}

void HelpWindowTest::missingHelpFileIsReported()
{
    HelpWindow help(m_prompter);
    QVERIFY(!help.showContents());
    QVERIFY(!help.showTopic(108));
    QVERIFY(!help.isVisible());
    // Each failed call reports for itself: two calls, two messages.
    QCOMPARE(m_prompter.shown.size(), std::size_t(2));
    QCOMPARE(m_prompter.last().title, std::string("Error!"));
    QVERIFY(m_prompter.last().text.find("crownb2.html") != std::string::npos);
}

void HelpWindowTest::opensAtContentsAndAtTopics()
{
    QVERIFY(QFile::copy(ShippedHelp, m_home->filePath("crownb2.html")));
    HelpWindow help(m_prompter);

    QVERIFY(help.showContents());
    QVERIFY(help.isVisible());
    QCOMPARE(help.browser().source().toLocalFile(), m_home->filePath("crownb2.html"));
    QCOMPARE(help.browser().source().fragment(), QString("contents"));
    // Kept as the baseline for both the jump down to the topic and the return to the contents.
    const int contents = help.browser().verticalScrollBar()->value();

    // The game window topic lies far below the contents: the browser has to scroll to it.
    QVERIFY(help.showTopic(108));
    QCOMPARE(help.browser().source().fragment(), QString("topic108"));
    QVERIFY(help.browser().verticalScrollBar()->value() > contents + 100);
    QVERIFY(help.showContents());
    QCOMPARE(help.browser().verticalScrollBar()->value(), contents);
    QVERIFY(m_prompter.shown.empty());
}

void HelpWindowTest::shippedFileHasEveryTopicAndNoBrokenLink()
{
    QFile file(ShippedHelp);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    const QSet<QString> ids = matches(html, R"re(id="([^"]+)")re");
    // Only links starting with "#" are collected, since these are the ones that must match an id
    // in the same file.
    const QSet<QString> links = matches(html, R"re(href="#([^"]+)")re");

    QVERIFY(ids.contains("contents"));
    for (int topic = 100; topic <= 111; ++topic)
        QVERIFY2(ids.contains(HelpWindow::topicAnchor(topic)), qPrintable(HelpWindow::topicAnchor(topic)));
    // Menus carry their own topic numbers, so one outside 100 to 111 is still checked here.
    for (const MenuTitle& title : menuTable())
        QVERIFY2(ids.contains(HelpWindow::topicAnchor(title.helpTopic)), qPrintable(title.name));
    for (const QString& link : links) QVERIFY2(ids.contains(link), qPrintable("broken link #" + link));
}

QTEST_MAIN(HelpWindowTest)
#include "helpwindow_test.moc"
