#include "stopdialog.h"

#include <QProgressDialog>
#include <QPushButton>

namespace cb {

void showStopDialog(QProgressDialog& dialog, const QString& caption, const QString& text)
{
    dialog.setWindowTitle(caption);
    dialog.setLabelText(text);
    // Stop is never the default button: a Return typed while the work runs must not end it.
    // The dialog's own Cancel button goes first, and with it its Escape key: Qt makes a new
    // Escape key for every button it is given, and two such keys cancel each other out, so that
    // Escape would do nothing at all.
    dialog.setCancelButton(nullptr);
    auto* stop = new QPushButton(QStringLiteral("&Stop"), &dialog);
    stop->setObjectName(QStringLiteral("cmdStop"));
    stop->setAutoDefault(false);
    stop->setDefault(false);
    dialog.setCancelButton(stop);
    dialog.setRange(0, 0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setMinimumWidth(360);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
}

QString problemLines(const QStringList& problems, int shown)
{
    QStringList lines = problems.mid(0, shown);
    if (problems.size() > shown) lines << QStringLiteral("... and %1 more.").arg(problems.size() - shown);
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace cb
