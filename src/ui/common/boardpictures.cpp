/*
 * Supplies the board pictures as pixmaps, either read from files by load() or painted in memory by
 * useDrawn(). Both fill the same array in BoardPicture order and then set m_loaded. draw() paints
 * a single picture and needs no loaded set.
 */
#include "boardpictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace cb {

QImage BoardPictures::draw(BoardPicture picture, int size)
{
    // The new image's pixels are undefined, so the painting has to cover the whole square.
    QImage image(size, size, QImage::Format_RGB32);
    QPainter painter(&image);
    paintBoardPicture(painter, picture, QRectF(0, 0, size, size));
    painter.end();
    return image;
}

void BoardPictures::useDrawn(int size)
{
    for (int i = 0; i < Count; ++i)
        m_pictures[static_cast<std::size_t>(i)] =
            QPixmap::fromImage(draw(static_cast<BoardPicture>(i), size));
    m_loaded = true;
}

const std::array<QString, BoardPictures::Count>& BoardPictures::fileNames()
{
    static const std::array<QString, Count> names{"emptygry.bmp", "emptygrn.bmp", "rmc.bmp", "rkc.bmp",
                                                  "rmm.bmp",      "rkm.bmp",      "wm.bmp",  "wk.bmp"};
    return names;
}

std::optional<QString> BoardPictures::load(const QString& folder)
{
    // Gathered apart from m_pictures, so that a failure at a later file does not leave a mixture
    // of old and new pictures.
    std::array<QPixmap, Count> loaded;
    for (int i = 0; i < Count; ++i) {
        const QString path = QDir(folder).filePath(fileNames()[static_cast<std::size_t>(i)]);
        QImageReader reader(path);
        const QImage image = reader.read();
        // The reader's message is used only if the file exists; otherwise the text says plainly
        // that it does not.
        if (image.isNull()) {
            return QStringLiteral("The board picture %1 could not be loaded: %2")
                .arg(QDir::toNativeSeparators(path), QFileInfo::exists(path)
                                                         ? reader.errorString()
                                                         : QStringLiteral("the file does not exist"));
        }
        loaded[static_cast<std::size_t>(i)] = QPixmap::fromImage(image);
    }
    m_pictures = std::move(loaded);
    m_loaded = true;
    return std::nullopt;
}

} // namespace cb
