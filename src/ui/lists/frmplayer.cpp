/*
 * Adds a photo column to the record editor and keeps the picture in step with the path typed,
 * loaded or browsed for. Each route ends in the photo box's text, whose textChanged signal runs
 * photoChanged; that step shortens the path if it can, then draws the picture or a message. The
 * base editor fills the fields after construction and calls tidyFields when OK is tried, before it
 * checks the input.
 */
#include "frmplayer.h"

#include "appcontext.h"
#include "filepicker.h"
#include "programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace cb {
namespace {

// The folder of the last picture chosen, for as long as the program runs.
QString& lastPictureFolder()
{
    static QString folder;
    return folder;
}

// Strips spaces only; tabs and line breaks stay. "  Ann " gives first 2 and last 5, so mid(2, 3)
// returns "Ann". In a text of blanks only, first runs up to last and the result is empty.
QString trimmedBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' ')) ++first;
    while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

} // namespace

frmPlayer::frmPlayer(AppContext& context, QWidget* parent)
    : frmReferenceEditor(context, ReferenceTable::Players, parent)
{
    m_picPhoto = new QLabel(this);
    m_picPhoto->setObjectName("picPhoto");
    m_picPhoto->setFixedSize(PictureArea);
    m_picPhoto->setAlignment(Qt::AlignCenter);
    m_picPhoto->setWordWrap(true);
    m_picPhoto->setFrameShape(QFrame::StyledPanel);
    m_cmdBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    m_cmdBrowse->setObjectName("cmdBrowse");
    m_cmdBrowse->setAutoDefault(false);
    connect(m_cmdBrowse, &QPushButton::clicked, this, &frmPlayer::browse);

    auto* column = new QVBoxLayout;
    column->addWidget(m_picPhoto);
    column->addWidget(m_cmdBrowse);
    column->addStretch(1);
    body()->addLayout(column);

    connect(photoBox(), &QLineEdit::textChanged, this, &frmPlayer::photoChanged);
    // The box starts empty and has sent no signal yet, so the first message is set by a direct
    // call.
    photoChanged(QString());
}

QLineEdit* frmPlayer::photoBox() const
{
    // The unchecked cast relies on the field at PhotoField being a single-line one, for which the
    // base constructor makes a QLineEdit.
    return static_cast<QLineEdit*>(field(PhotoField));
}

const char* frmPlayer::pictureFilter()
{
    return "All Picture Files (*.bmp *.png *.jpg *.jpeg *.gif *.ico *.wmf *.dib *.cur)";
}

void frmPlayer::browse()
{
    FileRequest request;
    request.title = "Select Picture File";
    request.filter = pictureFilter();
    request.initialFolder = lastPictureFolder().toStdString();
    const std::optional<std::string> chosen = context().filePicker.openFile(request);
    if (!chosen) return;
    const QString path = QString::fromStdString(*chosen);
    lastPictureFolder() = QFileInfo(path).absolutePath();
    photoBox()->setText(path);
}

QString frmPlayer::relativeToFolder(const QString& path, const QString& folder)
{
    // The closing "/" keeps a sibling folder from matching: "/app/database/a.png" does not lie in
    // "/app/data".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return !folder.isEmpty() && path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

QSize frmPlayer::fittedSize(const QSize& picture, const QSize& area)
{
    // Without this test scaled() would also enlarge small pictures. A 320 x 200 picture in a 160 x
    // 200 area becomes 160 x 100.
    if (picture.width() <= area.width() && picture.height() <= area.height()) return picture;
    return picture.scaled(area, Qt::KeepAspectRatio);
}

void frmPlayer::photoChanged(const QString& path)
{
    const QString relative = relativeToFolder(path, programFolder());
    if (relative != path) {
        // Runs this step again with the shorter text.
        photoBox()->setText(relative);
        // setText has already run the nested call, which drew the picture.
        return;
    }
    m_picPhoto->clear();
    if (path.isEmpty()) {
        m_picPhoto->setText(QStringLiteral("No picture file specified."));
        return;
    }
    // Relative paths are read from the program folder.
    QImageReader reader(QDir(programFolder()).absoluteFilePath(path));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        m_picPhoto->setText(QStringLiteral("Invalid picture file!"));
        return;
    }
    const QSize shown = fittedSize(picture.size(), m_picPhoto->contentsRect().size());
    m_picPhoto->setPixmap(QPixmap::fromImage(
        shown == picture.size() ? picture
                                : picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void frmPlayer::tidyFields()
{
    for (int i = 0; i < fieldCount(); ++i) {
        const QString t = text(i);
        const QString trimmed = trimmedBlanks(t);
        // Unchanged fields are left alone, since setting a text resets the cursor and the undo
        // history.
        if (trimmed != t) setText(i, trimmed);
    }
}

} // namespace cb
