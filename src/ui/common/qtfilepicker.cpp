#include "qtfilepicker.h"

#include "programfolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>

namespace cb {

QtFilePicker::QtFilePicker(QWidget* parent) : m_parent(parent), m_defaultFolder(programFolder()) {}

QString QtFilePicker::startPath(const FileRequest& request) const
{
    QString start =
        request.initialFolder.empty() ? m_defaultFolder : QString::fromStdString(request.initialFolder);
    // A preset name such as "*.db" is a pattern, not a file: the filter already shows it.
    if (!request.fileName.empty() && request.fileName.find_first_of("*?") == std::string::npos)
        start = QDir(start).filePath(QString::fromStdString(request.fileName));
    return start;
}

std::optional<std::string> QtFilePicker::openFile(const FileRequest& request)
{
    const QString chosen =
        QFileDialog::getOpenFileName(m_parent, QString::fromStdString(request.title), startPath(request),
                                     QString::fromStdString(request.filter));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

std::optional<FileChoice> QtFilePicker::openFileWithCheckBox(const FileRequest& request)
{
    if (request.checkBox.empty()) return FilePicker::openFileWithCheckBox(request);
    // The platform's own dialog takes no extra control, so this one is Qt's.
    QFileDialog dialog(m_parent, QString::fromStdString(request.title), startPath(request),
                       QString::fromStdString(request.filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto* box = new QCheckBox(QString::fromStdString(request.checkBox), &dialog);
    box->setChecked(request.checked);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    else if (dialog.layout())
        dialog.layout()->addWidget(box);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return FileChoice{dialog.selectedFiles().front().toStdString(), box->isChecked()};
}

std::optional<std::string> QtFilePicker::saveFile(const FileRequest& request)
{
    const QString chosen =
        QFileDialog::getSaveFileName(m_parent, QString::fromStdString(request.title), startPath(request),
                                     QString::fromStdString(request.filter));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

} // namespace cb
