#pragma once

#include "prompter.h"

class QWidget;

namespace cb {

// The program's Prompter: a modal QMessageBox with the message's title, icon and buttons,
// over the given parent (or the active window when there is none). Texts are shown as plain
// text, so a message such as "<Not Specified>" appears as written.
class QtPrompter : public Prompter {
public:
    // parent is not owned; it may be null.
    explicit QtPrompter(QWidget* parent = nullptr) : m_parent(parent) {}

    void setParent(QWidget* parent) { m_parent = parent; }

    Answer show(const Message& message) override;
    void beep() override;

private:
    QWidget* m_parent;
};

} // namespace cb
