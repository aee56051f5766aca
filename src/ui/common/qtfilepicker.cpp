#include "qtfilepicker.h"

#include "programfolder.h"

#include <QDir>
#include <QFileDialog>

namespace cb {

QtFilePicker::QtFilePicker(QWidget* parent) : m_parent(parent), m_defaultFolder(programFolder()) {}

std::optional<std::string> QtFilePicker::openFile(const FileRequest& request)
{
    QString start =
        request.initialFolder.empty() ? m_defaultFolder : QString::fromStdString(request.initialFolder);
    // A preset name such as "*.db" is a pattern, not a file: the filter already shows it.
    if (!request.fileName.empty() && request.fileName.find_first_of("*?") == std::string::npos)
        start = QDir(start).filePath(QString::fromStdString(request.fileName));
    const QString chosen = QFileDialog::getOpenFileName(m_parent, QString::fromStdString(request.title),
                                                        start, QString::fromStdString(request.filter));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

} // namespace cb
