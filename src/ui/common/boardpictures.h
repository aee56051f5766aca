#pragma once

#include "boarddrawing.h"

#include <QImage>
#include <QPixmap>
#include <QString>

#include <array>
#include <optional>

namespace cb {

// The pictures, loaded once at start-up from the program folder and kept until the end.
class BoardPictures {
public:
    static constexpr int Count = 8;
    // The size the build draws the files at: large, since boards scale them down to any
    // square size.
    static constexpr int DrawnSize = 256;

    // Draws one picture at size x size pixels with paintBoardPicture.
    static QImage draw(BoardPicture picture, int size = DrawnSize);

    // The file name of each picture, in BoardPicture order.
    static const std::array<QString, Count>& fileNames();

    // Loads all eight from folder; on failure says which file could not be loaded and keeps
    // the pictures loaded before.
    std::optional<QString> load(const QString& folder);

    // Takes freshly drawn pictures instead of the files (programs and tests without a
    // program folder).
    void useDrawn(int size = DrawnSize);

    bool isLoaded() const { return m_loaded; }
    const QPixmap& operator[](BoardPicture picture) const
    {
        return m_pictures[static_cast<std::size_t>(picture)];
    }

private:
    std::array<QPixmap, Count> m_pictures;
    bool m_loaded = false;
};

} // namespace cb
