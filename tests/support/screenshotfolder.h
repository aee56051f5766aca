#pragma once

// The shared part of the screenshot programs (cb_*_screenshots FOLDER ...): the folder the PNG
// files go into, and the writing of one window's picture there.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdio>

namespace cb::test {

class ScreenshotFolder {
public:
    // `program` names the writer in its messages.
    ScreenshotFolder(const char* program, const char* folder)
        : m_program(program), m_folder(QString::fromLocal8Bit(folder))
    {
    }

    // Makes the folder if it is missing; false, with a message, when it cannot.
    bool make() const
    {
        if (m_folder.exists() || QDir().mkpath(m_folder.path())) return true;
        std::fprintf(stderr, "%s: cannot make %s\n", m_program, qPrintable(m_folder.path()));
        return false;
    }

    // Writes widget as the PNG file `name` once the events waiting have been handled, and
    // prints the file's path; false, with a message, when it cannot.
    bool save(QWidget& widget, const QString& name) const
    {
        QApplication::processEvents();
        const QString path = m_folder.filePath(name);
        if (!widget.grab().save(path, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", m_program, qPrintable(path));
            return false;
        }
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
        return true;
    }

private:
    const char* m_program;
    QDir m_folder;
};

} // namespace cb::test
