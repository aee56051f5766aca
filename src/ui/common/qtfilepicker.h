#pragma once

#include "filepicker.h"

#include <QString>

class QWidget;

namespace cb {

// The program's FilePicker: QFileDialog::getOpenFileName (the file must exist). A request
// without an initial folder starts in the default folder, the program folder unless set.
class QtFilePicker : public FilePicker {
public:
    // parent is not owned; it may be null.
    explicit QtFilePicker(QWidget* parent = nullptr);

    void setParent(QWidget* parent) { m_parent = parent; }
    void setDefaultFolder(const QString& folder) { m_defaultFolder = folder; }
    const QString& defaultFolder() const { return m_defaultFolder; }

    std::optional<std::string> openFile(const FileRequest& request) override;

private:
    QWidget* m_parent;
    QString m_defaultFolder;
};

} // namespace cb
