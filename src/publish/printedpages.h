#pragma once

#include <QFont>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <vector>

class QPagedPaintDevice;

namespace cb {

struct PublishedGame;

// The printed pages of games and of games lists, laid out on any paged device: a printer, its
// preview, or a PDF writer. Lengths are worked out in points from the device's resolution, text
// is drawn as text and boards as shapes (paintBoard), so the pages are as sharp as the device.
// Every page ends with a foot line: what the page shows on the left, "Page N" on the right.
//
// Pages are painted as they fill, one game after another, so a print of many games holds one
// page at a time.
class PrintedPages {
public:
    // Starts painting on device, which must outlive the pages. Page margins below
    // MinimumMarginMm are widened to it.
    explicit PrintedPages(QPagedPaintDevice& device);
    ~PrintedPages();
    PrintedPages(const PrintedPages&) = delete;
    PrintedPages& operator=(const PrintedPages&) = delete;

    static constexpr double MinimumMarginMm = 12;

    // False when the device cannot be painted on (a file that cannot be written, no printer).
    bool isActive() const { return m_painter.isActive(); }

    // One game, from a new page: its title; its information; the diagram of the start
    // position; the moves with move numbers, markers (after their move) and comments (in
    // italics), main-line moves in bold and variations in brackets; after the move shown, the
    // diagram of the position shown; then the result. A game shown at its start gets one
    // diagram. Diagrams are drawn with the game's board look.
    void addGame(const PublishedGame& game);

    // A table from a new page: the title, then the headings, repeated at the top of every page
    // the rows fill. Column widths follow the headings and the sample rows (the first rows,
    // which a caller reading rows in pages has at hand), shrunk to the page; a longer text is
    // cut short with "...".
    void beginTable(const QString& title, const QStringList& headings,
                    const std::vector<QStringList>& sample);
    void addTableRow(const QStringList& row);

    // Pages begun so far.
    int pageCount() const { return m_page; }

    // Ends the last page. False when the device reports a failure.
    bool finish();

private:
    enum class Style { Title, Body, Label, MainMove, VariationMove, Comment, Caption, Foot, Heading, Cell };
    struct Piece {
        QString text;
        Style style;
        // The words of one text that reads right to left (a comment or an information text in
        // Hebrew, say) share a number above 0: on each line they are drawn right to left.
        int rightToLeft = 0;
    };
    using Word = std::vector<Piece>;

    const QFont& font(Style style) const;
    double points(double pt) const { return pt * m_unit; }
    double width(const Word& word) const;
    double width(const Piece& piece) const;
    double lineHeight(Style style) const;

    void startContent(const QString& footText);
    void newPage();
    void drawFoot();
    // Moves to a new page unless `height` fits below the current line.
    void ensureSpace(double height);
    void paragraph(const std::vector<Word>& words, double spaceAfter);
    void drawLine(const std::vector<Word>& line, double height);
    // The words of text split at blanks into out; those of a text that reads right to left
    // marked as one run.
    void addWords(const std::string& text, Style style, std::vector<Word>& out);
    void diagram(const PublishedGame& game, int entry, const QString& caption);
    void tableHeadings();
    void tableRow(const QStringList& cells, Style style, bool shaded);

    QPagedPaintDevice& m_device;
    QPainter m_painter;
    double m_unit = 1; // device pixels per point
    QRectF m_area;     // the page's content, above the foot line
    double m_footTop = 0;
    double m_y = 0;
    int m_page = 0;
    bool m_pageUsed = false;
    QString m_footText;
    std::vector<QFont> m_fonts;
    int m_rightToLeftTexts = 0; // the last number given to a right-to-left text's words

    QStringList m_headings;
    std::vector<double> m_columns; // widths
    int m_rowsOnPage = 0;
    bool m_inTable = false; // rows are being added: a new page starts with the headings
};

} // namespace cb
