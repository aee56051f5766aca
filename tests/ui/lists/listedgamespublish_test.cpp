// A games list on paper and on the web: File > Print of the list asks how (each game, or the
// list as a table) and prints through Qt's print dialog; "Export Listed Games as Web Page..."
// writes one page of every listed game; each game carries the entry of the ply list.
#include "frmgameslist.h"

#include "frmprintlist.h"
#include "gameslisttestcontext.h"
#include "listedgamesexport.h"
#include "modaldialog.h"
#include "pagecheck.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QFileInfo>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace cb;

namespace {

// Puts a handler in charge of modal dialogs for one scope. The destructor gives back the handler
// that was there before, and it also runs when a failed check returns from the test early, so no
// later test meets a handler whose captured locals are gone.
struct ModalAnswers {
    explicit ModalAnswers(ModalShow show) : before(setModalShow(std::move(show))) {}
    ~ModalAnswers() { setModalShow(before); }
    ModalShow before;
};

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each data row of one
// that has rows. So every run starts with a new library and new settings, and nothing one test
// stores or chooses reaches the next.
class ListedGamesPublishTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_t.reset(); }
    void listedGamesCarryTheirPlyListEntries();
    void printsEachGameOrTheTable_data();
    void printsEachGameOrTheTable();
    void cancelledChoicePrintsNothing();
    void emptyListHasNothingToPrint();
    void webPageOfTheListedGames();
    void noExportWritesOverTheLibrary();

private:
    // The buffer slots are filled before the list is built, because the list takes its hits and
    // plies from there. With both left empty it shows every game in the library.
    std::unique_ptr<frmGamesList> open(const QString& hits = {}, const QString& plies = {})
    {
        m_t->buffer[0] = hits;
        m_t->buffer[1] = plies;
        return std::make_unique<frmGamesList>(m_t->context);
    }
    // Stores three games that differ only in their event, E1 to E3. In a fresh library they get
    // the numbers 1, 2 and 3, which the tests write out as literals, so a game stored before these
    // would shift them all.
    void addGames()
    {
        for (const char* e : {"E1", "E2", "E3"})
            m_t->game(m_t->player(QStringLiteral("Smith"), QStringLiteral("John")),
                      test::GamesListTestContext::NotSpecified, 3, 0, m_t->event(QString::fromLatin1(e)));
    }

    // The lists work on this context, and each is a local of its test, so it is destroyed before
    // cleanup() resets the pointer.
    std::unique_ptr<test::GamesListTestContext> m_t;
};

void ListedGamesPublishTest::init()
{
    m_t = std::make_unique<test::GamesListTestContext>();
    QVERIFY2(m_t->library.ok(), qPrintable(m_t->library.problem()));
}

void ListedGamesPublishTest::listedGamesCarryTheirPlyListEntries()
{
    addGames();
    // Entry characters that are the ply list's own separators still read as entries.
    const QString plies = QStringLiteral("|1/") + QChar(124) + QStringLiteral("|3/") + QChar(47);
    // The ply text comes out as "|1/||3//": game 1 has the entry "|" (124) and game 3 the entry
    // "/" (47). Game 2 is a hit without a ply item.
    const auto list = open(QStringLiteral("3,1,2"), plies);
    const std::optional<std::vector<ListedGame>> games = list->listedGames();
    QVERIFY(games);
    QCOMPARE(games->size(), std::size_t(3));
    for (const ListedGame& g : *games) {
        // Looked up by game number, so the check holds in whatever order the games come back; -1
        // means the game has no entry.
        const int expected = g.number == 1 ? 124 : g.number == 3 ? 47 : -1;
        QCOMPARE(g.entry, expected);
    }
}

void ListedGamesPublishTest::printsEachGameOrTheTable_data()
{
    QTest::addColumn<bool>("table");
    QTest::newRow("each game") << false;
    QTest::newRow("the list as a table") << true;
}

void ListedGamesPublishTest::printsEachGameOrTheTable()
{
    QFETCH(bool, table);
    addGames();
    const auto list = open();
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("list.pdf"));
    QStringList dialogs;
    frmPrintList::Form offered = frmPrintList::Form::Table;
    // The handler writes to the locals above by reference, so they are declared before it and
    // outlive it.
    ModalAnswers answers([&](QDialog& dialog) {
        dialogs << dialog.metaObject()->className();
        if (auto* choice = qobject_cast<frmPrintList*>(&dialog)) {
            // Read before a button is checked, so this is the form the dialog offers by itself.
            offered = choice->form();
            (table ? choice->tableButton() : choice->eachGameButton())->setChecked(true);
            choice->accept();
        } else if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            // The printer is already set to write the PDF, and done() reports acceptance without
            // going through the dialog's own accept().
            print->done(QDialog::Accepted);
        }
    });
    list->print(false);
    QCOMPARE(dialogs, (QStringList{"cb::frmPrintList", "QPrintDialog"}));
    // With no choice kept in the settings yet, both rows must be offered each game first.
    QCOMPARE(offered, frmPrintList::Form::EachGame);
    QVERIFY(m_t->prompter.shown.empty());
    QCOMPARE(m_t->host.statuses.last(), QStringLiteral("Ready"));
    // The choice is kept for the next print.
    QCOMPARE(list->listedGamesExport().printForm(),
             table ? frmPrintList::Form::Table : frmPrintList::Form::EachGame);

    // Only the checks on the printed text need the tool, so those on dialogs, status and kept
    // choice come before it.
    CB_QTEST_NEEDS_TOOL("pdftotext", "poppler-utils");
    QString why;
    const std::optional<QString> text = test::pdfText(pdf, why);
    QVERIFY2(text, qPrintable(why));
    // simplified() turns every run of white space, form feeds included, into one blank, so line
    // breaks in the layout don't matter. Pages have to be counted in the raw text.
    const QString words = text->simplified();
    if (table) {
        QVERIFY2(words.startsWith(QStringLiteral("Games List - 3 games Game # Black White Result")),
                 qPrintable(words));
        QCOMPARE(words.count(QStringLiteral("Smith,John")), 3);
        QVERIFY(!words.contains(QStringLiteral("Start position")));
    } else {
        for (int n = 1; n <= 3; ++n)
            QVERIFY2(
                words.contains(QStringLiteral("Game #%1 - Smith,John v Not Specified Event: E%1").arg(n)),
                qPrintable(words));
        QCOMPARE(words.count(QStringLiteral("Start position, Black to move")), 3);
        // pdftotext ends each page with a form feed, so three games on a page each give three.
        QCOMPARE(text->count(QLatin1Char('\f')), 3); // a page each
    }
}

void ListedGamesPublishTest::cancelledChoicePrintsNothing()
{
    addGames();
    const auto list = open();
    int shown = 0;
    ModalAnswers answers([&](QDialog& dialog) {
        ++shown;
        dialog.reject();
    });
    list->print(true);
    // A print dialog opened after the refused choice would make this 2.
    QCOMPARE(shown, 1);
    QVERIFY(m_t->prompter.shown.empty());
}

void ListedGamesPublishTest::emptyListHasNothingToPrint()
{
    const auto list = open();
    int shown = 0;
    ModalAnswers answers([&](QDialog&) { ++shown; });
    list->print(false);
    QCOMPARE(shown, 0);
    QCOMPARE(m_t->messages(), QStringList{QStringLiteral("The list holds no games to print.")});
}

void ListedGamesPublishTest::webPageOfTheListedGames()
{
    addGames();
    // The hits are given as 3,1, yet the page must have game 1 first, as checked at the end: the
    // sort decides the order, not the hit list.
    const auto list = open(QStringLiteral("3,1"));
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("list.html"));
    m_t->filePicker.answers = {path.toStdString()};
    m_t->buffer.setMenuSelection(6);
    list->ProcessMenuSelection();

    QCOMPARE(m_t->filePicker.requests.size(), std::size_t(1));
    QCOMPARE(m_t->filePicker.requests[0].title, std::string("Export Web Page"));
    QCOMPARE(m_t->filePicker.requests[0].fileName, std::string("games.html"));
    QCOMPARE(m_t->prompter.last().title, std::string("Export Complete"));
    // Checked before the second export, since messages() gathers every text shown so far.
    QCOMPARE(m_t->messages(), QStringList{QStringLiteral("2 games exported to %1.").arg(path)});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    QVERIFY(page.contains(QStringLiteral("<title>Pre-Filtered Games List - 2 games</title>")));
    // The tag is left open in the search text so that further attributes after the class don't
    // matter.
    QCOMPARE(page.count(QStringLiteral("<section class=\"game\"")), 2);
    // In the list's order, which its sort gives.
    list->applySort(QStringLiteral("Game # - Descending,"));
    m_t->filePicker.answers = {path.toStdString()};
    list->exportWebPage();
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    const QString sorted = QString::fromUtf8(again.readAll());
    QVERIFY(sorted.indexOf(QStringLiteral("<h2>Game #3")) < sorted.indexOf(QStringLiteral("<h2>Game #1")));
    QVERIFY(page.indexOf(QStringLiteral("<h2>Game #1")) < page.indexOf(QStringLiteral("<h2>Game #3")));
}

// The save dialog lets the user pick any file, the open library's own among them: the exports
// refuse it before anything is written.
void ListedGamesPublishTest::noExportWritesOverTheLibrary()
{
    addGames();
    const auto list = open();
    const QString library = m_t->library.path();
    const qint64 size = QFileInfo(library).size();
    // Calls the exporter directly with the library's own path, so the refusal is tested without
    // the file picker.
    list->listedGamesExport().exportTo({1, 2, 3}, library);
    QCOMPARE(m_t->prompter.last().title, std::string("Error!"));
    QVERIFY2(QString::fromStdString(m_t->prompter.last().text).contains(QStringLiteral("is the library being read")),
             m_t->prompter.last().text.c_str());
    list->listedGamesExport().exportWebPageTo({{1, -1}}, library, QStringLiteral("t"));
    QCOMPARE(m_t->prompter.last().title, std::string("Error!"));
    QCOMPARE(QFileInfo(library).size(), size);
    QVERIFY(m_t->exists(1));
}

QTEST_MAIN(ListedGamesPublishTest)
#include "listedgamespublish_test.moc"
