/*
 * Puts a message to the user in a modal QMessageBox and turns the button pressed into an Answer.
 * show() sets up buttons, default and escape according to message.buttons, runs the box once and
 * translates the result; the Skip set, having buttons of its own, does this inside its case and
 * returns from there.
 */
#include "qtprompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace cb {
namespace {

QMessageBox::Icon iconOf(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    // Reached for None, and also for a value that no case handles.
    return QMessageBox::NoIcon;
}

} // namespace

Answer QtPrompter::show(const Message& message)
{
    // Messages break their lines with CR LF; a message box wants plain LF.
    QString text = QString::fromStdString(message.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    // Without a set parent the active window is looked up at each call, so the box follows
    // whichever window is in use.
    QMessageBox box(iconOf(message.icon), QString::fromStdString(message.title), text, QMessageBox::NoButton,
                    m_parent ? m_parent : QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    switch (message.buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        // With a single button, Escape counts as Ok as well.
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    // exec() gives no usable standard code for added buttons, so the clicked button is compared by
    // pointer. Anything but the two Skip buttons, Escape included, ends as Stop.
    case MessageButtons::SkipSkipAllStop: {
        QPushButton* skip = box.addButton(QStringLiteral("&Skip"), QMessageBox::AcceptRole);
        QPushButton* skipAll = box.addButton(QStringLiteral("Skip &All"), QMessageBox::YesRole);
        QPushButton* stop = box.addButton(QStringLiteral("S&top"), QMessageBox::RejectRole);
        box.setDefaultButton(skip);
        box.setEscapeButton(stop);
        box.exec();
        if (box.clickedButton() == skip) return Answer::Skip;
        if (box.clickedButton() == skipAll) return Answer::SkipAll;
        return Answer::Stop;
    }
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        break;
    }
    // Closed without a button.
    if (message.buttons == MessageButtons::YesNo) return Answer::No;
    return message.buttons == MessageButtons::Ok ? Answer::Ok : Answer::Cancel;
}

void QtPrompter::beep()
{
    QApplication::beep();
}

} // namespace cb
