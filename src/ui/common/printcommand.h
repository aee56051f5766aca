#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace cb {

// Paints the pages of a print on the printer (PrintedPages over it).
using PagePainter = std::function<void(QPrinter& printer)>;

// File > "&Print...": Qt's print dialog over a new high-resolution printer named documentName
// (its printers, or a PDF file), then the pages painted on the printer the user chose. The
// dialog offers no page range: every page is printed. Nothing happens when the dialog is
// cancelled; true when the pages were painted. The dialog is shown through showModal, so a test
// answers it.
bool printWithDialog(QWidget* parent, const QString& documentName, const PagePainter& paint);

// File > "Print Pre&view...": Qt's preview of the pages, which paints them on demand and can
// print them from there. Shown through showModal.
void printPreview(QWidget* parent, const QString& documentName, const PagePainter& paint);

} // namespace cb
