// Build tool: draws the eight board pictures into a folder.
//   cb_boardpictures FOLDER
// Each picture is a whole square, drawn large (BoardPictures::DrawnSize) because boards scale
// it to any square size; the drawings themselves are BoardPictures::draw.

#include "boardpictures.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: cb_boardpictures FOLDER\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cb_boardpictures: cannot make %s\n", argv[1]);
        return 1;
    }
    for (int i = 0; i < cb::BoardPictures::Count; ++i) {
        const QImage picture = cb::BoardPictures::draw(static_cast<cb::BoardPicture>(i));
        const QString path = folder.filePath(cb::BoardPictures::fileNames()[static_cast<std::size_t>(i)]);
        // Written beside the target and renamed, so a board never loads a half-written file.
        const QString partial = path + QStringLiteral(".partial.bmp");
        if (!picture.save(partial, "BMP") || (QFile::exists(path) && !QFile::remove(path)) ||
            !QFile::rename(partial, path)) {
            std::fprintf(stderr, "cb_boardpictures: cannot write %s\n", qPrintable(path));
            QFile::remove(partial);
            return 1;
        }
    }
    return 0;
}
