#pragma once

#include <QMainWindow>

class QTextBrowser;

namespace cb {

class Prompter;

// The help window: shows the help file crownb2.html of the installation. Every window and
// menu title carries a topic number (100-111); topic n is the anchor "topic" + n of the file
// (<h2 id="topic108">), and the contents are the anchor "contents". The file is looked up
// again at every request, so a help file put in place later is found without a restart.
class HelpWindow : public QMainWindow {
    Q_OBJECT

public:
    // The prompter is not owned and must outlive the window. Give the main window as parent:
    // the help window is a window of its own that is destroyed with it.
    explicit HelpWindow(Prompter& prompter, QWidget* parent = nullptr);

    static QString helpFilePath();
    static QString topicAnchor(int topic);

    // Shows the window in front at the contents or at a topic. A help file that is missing or
    // cannot be read is reported ("Error!") and the window is not shown; the result says
    // whether the help is shown.
    bool showContents();
    bool showTopic(int topic);

    QTextBrowser& browser() { return *m_browser; }

private:
    bool showAnchor(const QString& anchor);

    Prompter& m_prompter;
    QTextBrowser* m_browser = nullptr;
};

} // namespace cb
