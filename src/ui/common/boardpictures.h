#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

#include <array>
#include <optional>

namespace cb {

// The eight square pictures every board is drawn with, in the order of their files. Each is a
// whole square (the pieces stand on the green square) and is stretched to the square size.
enum class BoardPicture {
    EmptyGrey,       // emptygry.bmp: a light square
    EmptyGreen,      // emptygrn.bmp: an empty playable square
    BlackManColour,  // rmc.bmp
    BlackKingColour, // rkc.bmp
    BlackManMono,    // rmm.bmp: Black's pieces when the board is shown in monochrome
    BlackKingMono,   // rkm.bmp
    WhiteMan,        // wm.bmp
    WhiteKing,       // wk.bmp
};

// The pictures, loaded once at start-up from the program folder and kept until the end.
class BoardPictures {
public:
    static constexpr int Count = 8;
    // The size the build draws the files at: large, since boards scale them down to any
    // square size.
    static constexpr int DrawnSize = 256;

    // Draws one picture at size x size pixels: a light grey square, an empty green square,
    // or a piece standing on the green square (Black's red, or black for monochrome boards;
    // White's ivory), a king marked by a crown. Shapes only, no text, so the result is the
    // same everywhere.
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
