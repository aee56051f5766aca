// Build tool: makes the template library from the schema script, with the program's opening
// names in "Openings".
//   cb_maketemplate OUTPUT
// The template is written beside OUTPUT first and renamed over it once complete, so a failed
// run never leaves a half-made template behind.

#include "libraryopenings.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: cb_maketemplate OUTPUT\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString partial = output + QStringLiteral(".partial");
    QFile::remove(partial);
    if (const std::optional<QString> problem = cb::createLibraryTemplate(partial)) {
        std::fprintf(stderr, "cb_maketemplate: %s\n", qPrintable(*problem));
        return 1;
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        std::fprintf(stderr, "cb_maketemplate: cannot write %s\n", qPrintable(output));
        QFile::remove(partial);
        return 1;
    }
    return 0;
}
