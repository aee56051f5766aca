#include "printcommand.h"

#include "centreform.h"
#include "modaldialog.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

namespace cb {

bool printWithDialog(QWidget* parent, const QString& documentName, const PagePainter& paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    // The pages are laid out as they are painted, one after another: a range of them cannot be
    // left out, so the dialog offers none (a PDF file of them can be printed in part).
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    showModal(dialog);
    if (dialog.result() != QDialog::Accepted) return false;
    paint(printer);
    return true;
}

void printPreview(QWidget* parent, const QString& documentName, const PagePainter& paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Print Preview - %1").arg(documentName));
    // Most of the main window, a page and a half high where there is room.
    const QWidget* frame = parent ? parent->window() : nullptr;
    preview.resize(frame
                       ? QSize(frame->width() * 9 / 10, frame->height() * 9 / 10).expandedTo(QSize(640, 480))
                       : QSize(820, 900));
    CentreForm(preview, frame);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&paint](QPrinter* shown) { paint(*shown); });
    showModal(preview);
}

} // namespace cb
