/*
 * Puts up modal Qt dialogs to ask for files or for a database server, and hands the answers back
 * as std::string values, with an empty optional when the user cancels. Plain open and save
 * requests use QFileDialog's static functions; requests with an extra check box or button build a
 * QFileDialog of their own and add the control to its layout. Every file dialog begins where
 * startPath says. The parent and default folder are the only state, and no dialog here changes
 * them.
 */
#include "qtfilepicker.h"

#include "programfolder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cb {

QtFilePicker::QtFilePicker(QWidget* parent) : m_parent(parent), m_defaultFolder(programFolder()) {}

// Joins the request's folder, or the default folder when it names none, with its file name.
// "/data" and "a.db" give "/data/a.db", which preselects the file, while "/data" and "*.db" give
// just "/data". QDir::filePath returns an absolute file name unchanged, so such a name overrides
// the folder.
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
    // QFileDialog reports a cancelled dialog as an empty string, not as an error.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

std::optional<FileChoice> QtFilePicker::openFileWithCheckBox(const FileRequest& request)
{
    // Without a text for the box there is nothing to add, so the base class answers the request.
    if (request.checkBox.empty()) return FilePicker::openFileWithCheckBox(request);
    // The platform's own dialog takes no extra control, so this one is Qt's.
    QFileDialog dialog(m_parent, QString::fromStdString(request.title), startPath(request),
                       QString::fromStdString(request.filter));
    // Must be set before the layout is used below: a native dialog has no Qt layout that could
    // hold the box.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto* box = new QCheckBox(QString::fromStdString(request.checkBox), &dialog);
    box->setChecked(request.checked);
    // rowCount() is the index of the first row after the existing ones, so the box gets a new
    // bottom row across all columns. Any other kind of layout just takes it at its end.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    else if (dialog.layout())
        dialog.layout()->addWidget(box);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // The box is a child of the dialog, which lives until the return, so its state can still be
    // read after exec().
    return FileChoice{dialog.selectedFiles().front().toStdString(), box->isChecked()};
}

std::optional<FileChoice> QtFilePicker::openFileOrOther(const FileRequest& request)
{
    if (request.otherButton.empty()) return FilePicker::openFileOrOther(request);
    return fileOrOther(request, false);
}

std::optional<FileChoice> QtFilePicker::saveFileOrOther(const FileRequest& request)
{
    if (request.otherButton.empty()) return FilePicker::saveFileOrOther(request);
    return fileOrOther(request, true);
}

// Shared by openFileOrOther and saveFileOrOther. Saving accepts a name that does not exist yet,
// opening only an existing file. The dialog ends in one of three ways: the other button, an
// accepted file, or a cancel, which gives an empty optional.
std::optional<FileChoice> QtFilePicker::fileOrOther(const FileRequest& request, bool save)
{
    QFileDialog dialog(m_parent, QString::fromStdString(request.title), startPath(request),
                       QString::fromStdString(request.filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // QDialog uses 0 for rejected and 1 for accepted, so 2 lets exec() tell the extra button from
    // both.
    constexpr int OtherChosen = 2;
    auto* other = new QPushButton(QString::fromStdString(request.otherButton), &dialog);
    // QFileDialog's done() is its own; the dialog ends through QDialog's.
    QObject::connect(other, &QPushButton::clicked, &dialog,
                     [&dialog] { static_cast<QDialog&>(dialog).done(OtherChosen); });
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(other, grid->rowCount(), 0, 1, 1, Qt::AlignLeft);
    else if (dialog.layout())
        dialog.layout()->addWidget(other);
    const int result = dialog.exec();
    // Tested before the selection, because this button needs no file: the path stays empty and
    // only the last flag is set.
    if (result == OtherChosen) return FileChoice{{}, false, true};
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return FileChoice{dialog.selectedFiles().front().toStdString(), false, false};
}

// Shows the request's values for editing and returns a new request with the same title. The hints
// are placeholders, not values: a field left empty comes back as an empty string, even the port
// that shows 5432.
std::optional<ServerRequest> QtFilePicker::serverLibrary(const ServerRequest& request)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    auto* form = new QFormLayout(&dialog);
    auto field = [&](const char* label, const std::string& value, const char* hint) {
        auto* edit = new QLineEdit(QString::fromStdString(value), &dialog);
        edit->setPlaceholderText(QString::fromLatin1(hint));
        form->addRow(QString::fromLatin1(label), edit);
        return edit;
    };
    QLineEdit* host = field("&Host:", request.host, "localhost, a name, or the folder of a Unix socket");
    QLineEdit* port = field("&Port:", request.port, "5432");
    port->setValidator(new QIntValidator(1, 65535, port));
    QLineEdit* database = field("&Database:", request.database, "the library's database");
    QLineEdit* user = field("&Account:", request.user, "your own account name");
    auto* note = new QLabel(QStringLiteral("The password is read from the environment variable PGPASSWORD or from "
                                           "~/.pgpass; it is never stored."),
                            &dialog);
    note->setWordWrap(true);
    form->addRow(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Blanks around an entry are dropped, so one pasted by accident does not become part of a
    // name.
    auto typed = [](const QLineEdit* edit) { return edit->text().trimmed().toStdString(); };
    return ServerRequest{request.title, typed(host), typed(port), typed(database), typed(user)};
}

std::optional<std::string> QtFilePicker::saveFile(const FileRequest& request)
{
    // By default QFileDialog asks before an existing file is chosen for replacement. With
    // confirmOverwrite off that question is dropped and the name is returned unasked. Either way
    // only a name is chosen; nothing is written here.
    const QFileDialog::Options options = request.confirmOverwrite
                                             ? QFileDialog::Options()
                                             : QFileDialog::Options(QFileDialog::DontConfirmOverwrite);
    const QString chosen =
        QFileDialog::getSaveFileName(m_parent, QString::fromStdString(request.title), startPath(request),
                                     QString::fromStdString(request.filter), nullptr, options);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

} // namespace cb
