#pragma once

#include "filepicker.h"

#include <QString>

class QWidget;

namespace cb {

// The program's FilePicker: QFileDialog::getOpenFileName (the file must exist) and
// getSaveFileName (it asks before replacing a file); a request with a check box gets a
// QFileDialog of Qt's own with the box below the file list. A request without an initial
// folder starts in the default folder, the program folder unless set.
class QtFilePicker : public FilePicker {
public:
    // parent is not owned; it may be null.
    explicit QtFilePicker(QWidget* parent = nullptr);

    void setParent(QWidget* parent) { m_parent = parent; }
    void setDefaultFolder(const QString& folder) { m_defaultFolder = folder; }
    const QString& defaultFolder() const { return m_defaultFolder; }

    std::optional<std::string> openFile(const FileRequest& request) override;
    std::optional<FileChoice> openFileWithCheckBox(const FileRequest& request) override;
    std::optional<std::string> saveFile(const FileRequest& request) override;
    // Qt's own file dialog with the other button below the file list.
    std::optional<FileChoice> openFileOrOther(const FileRequest& request) override;
    // The same for a file to write (the dialog asks before an existing file is replaced).
    std::optional<FileChoice> saveFileOrOther(const FileRequest& request) override;
    // A small dialog: host (or the folder of a Unix socket), port, database and account.
    std::optional<ServerRequest> serverLibrary(const ServerRequest& request) override;

private:
    std::optional<FileChoice> fileOrOther(const FileRequest& request, bool save);
    QString startPath(const FileRequest& request) const;

    QWidget* m_parent;
    QString m_defaultFolder;
};

} // namespace cb
