/*
 * Shows modal dialogs through one process-wide replaceable function, kept in a function-local
 * static that showModal reads and setModalShow swaps.
 */
#include "modaldialog.h"

#include <QDialog>

namespace cb {
namespace {

ModalShow& installed()
{
    static ModalShow show;
    return show;
}

} // namespace

void showModal(QDialog& dialog)
{
    if (const ModalShow& show = installed())
        show(dialog);
    else
        dialog.exec();
}

ModalShow setModalShow(ModalShow show)
{
    ModalShow before = std::move(installed());
    installed() = std::move(show);
    return before;
}

} // namespace cb
