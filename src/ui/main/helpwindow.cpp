/*
 * Shows an HTML help file in a browser window with a small navigation bar. Both public requests,
 * contents and topic, turn into an anchor name and end in showAnchor, which tests the file, brings
 * the window up, loads the page and scrolls. Nothing is loaded until the first request, and a
 * failed test leaves the window as it was.
 */
#include "helpwindow.h"

#include "programfolder.h"
#include "prompter.h"
#include "toolbaricons.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>

namespace cb {

HelpWindow::HelpWindow(Prompter& prompter, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_prompter(prompter)
{
    setObjectName("HelpWindow");
    setWindowTitle("Crownbook Help");
    setWindowIcon(programIcon());

    m_browser = new QTextBrowser(this);
    // Links are followed inside this browser, but external ones are not passed on to the desktop.
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    setCentralWidget(m_browser);

    QToolBar* bar = addToolBar("Navigation");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), "&Back", m_browser,
                                   &QTextBrowser::backward);
    QAction* forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), "&Forward", m_browser,
                                      &QTextBrowser::forward);
    bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), "&Contents", this,
                   [this] { showContents(); });
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);
    // The history starts empty and the signals below report only later changes, so both actions
    // must start disabled.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

    resize(680, 560);
}

QString HelpWindow::helpFilePath()
{
    return installationFile(QStringLiteral("crownb2.html"));
}

QString HelpWindow::topicAnchor(int topic)
{
    return QStringLiteral("topic%1").arg(topic);
}

bool HelpWindow::showContents()
{
    return showAnchor("contents");
}

bool HelpWindow::showTopic(int topic)
{
    return showAnchor(topicAnchor(topic));
}

bool HelpWindow::showAnchor(const QString& anchor)
{
    const QString path = helpFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_prompter.error("Unable to open the help file " + QDir::toNativeSeparators(path).toStdString() +
                         ": " + file.errorString().toStdString());
        return false;
    }
    // Opening was only a test that gives an error text to report; the browser reads the file
    // itself through the URL.
    file.close();

    // Shown first: the browser can only scroll to an anchor once it has its size.
    show();
    raise();
    activateWindow();
    QUrl url = QUrl::fromLocalFile(path);
    // Topic 108 gives a URL ending in crownb2.html#topic108.
    url.setFragment(anchor);
    m_browser->setSource(url);
    m_browser->document()->setDocumentMargin(10);
    // Scrolling comes last because a changed margin moves the text. An anchor the page lacks is
    // not reported, and the result is still true.
    m_browser->scrollToAnchor(anchor);
    return true;
}

} // namespace cb
