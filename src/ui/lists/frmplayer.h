#pragma once

#include "frmreferenceeditor.h"

#include <QSize>
#include <QString>

class QLabel;
class QLineEdit;

namespace cb {

// The player editor: last name (required), first names, country, date of birth, comments and
// the path of a photo, shown in the picture area beside the fields. Every field is trimmed of
// blanks before the checks. A player is unique by last name together with first names.
//
// The photo path is kept relative to the program folder when it lies inside it (the field is
// rewritten at once) and relative paths are read from there. The picture area says "No picture
// file specified." for an empty path and "Invalid picture file!" for a file that cannot be
// read as a picture; a picture larger than the area is scaled down to fit, keeping its
// proportions.
class frmPlayer : public frmReferenceEditor {
    Q_OBJECT

public:
    static constexpr int PhotoField = 5;
    static constexpr QSize PictureArea{160, 200};

    QLineEdit* photoBox() const;
    QLabel* pictureArea() const { return m_picPhoto; }
    QPushButton* browseButton() const { return m_cmdBrowse; }

    // Browse: a file dialog "Select Picture File" over the picture formats, starting in the
    // folder of the last picture chosen since the program started. A chosen file's full path
    // goes into the Photo field; a cancelled dialog changes nothing.
    void browse();

    // path without the leading "folder/" when it lies inside folder; otherwise path itself.
    static QString relativeToFolder(const QString& path, const QString& folder);
    // The size a picture is shown at in an area: its own size when it fits, else scaled down
    // to the area's width (relatively wider pictures) or height, keeping its proportions.
    static QSize fittedSize(const QSize& picture, const QSize& area);
    // The file dialog's filter: the formats Qt reads here and those the library may name.
    static const char* pictureFilter();

protected:
    void tidyFields() override;

private:
    friend class frmReferenceEditor;
    frmPlayer(AppContext& context, QWidget* parent);

    void photoChanged(const QString& path);

    QLabel* m_picPhoto = nullptr;
    QPushButton* m_cmdBrowse = nullptr;
};

} // namespace cb
