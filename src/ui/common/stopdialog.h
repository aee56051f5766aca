#pragma once

#include <QString>
#include <QStringList>

class QProgressDialog;

namespace cb {

// Readies and shows the progress dialog of a long operation that can be stopped between two of
// its steps: its caption and first text, a "&Stop" button, a busy bar until a range is set, no
// closing or resetting of its own at the end, 360 pixels wide at least, application-modal. Stop
// is never the default button, so a Return typed meanwhile does not stop the operation.
void showStopDialog(QProgressDialog& dialog, const QString& caption, const QString& text);

// The problems of an operation as the lines of one message: the first `shown`, then "... and N
// more." when there were more.
QString problemLines(const QStringList& problems, int shown);

} // namespace cb
