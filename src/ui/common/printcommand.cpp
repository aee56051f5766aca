#include "printcommand.h"

#include "modaldialog.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace cb {

bool printWithDialog(QWidget* parent, const QString& documentName, const PagePainter& paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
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
    preview.resize(900, 1000);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&paint](QPrinter* shown) { paint(*shown); });
    showModal(preview);
}

} // namespace cb
