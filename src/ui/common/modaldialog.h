#pragma once

#include <functional>

class QDialog;

namespace cb {

// The reference windows, their record editors and the game information dialog open their
// modal dialogs through showModal, which returns when the dialog has closed. The program runs
// QDialog::exec(); a widget test installs a function that fills the dialog in and closes it,
// and reads the outcome from the record buffer afterwards, exactly where the program would.
using ModalShow = std::function<void(QDialog&)>;

void showModal(QDialog& dialog);

// Replaces how showModal shows a dialog; an empty function restores QDialog::exec(). Returns
// the function that was installed before.
ModalShow setModalShow(ModalShow show);

} // namespace cb
