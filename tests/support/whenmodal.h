#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace cb::test {

// Runs `act` on the modal dialog that the next call opens, once its event loop runs. Should
// the dialog never close, it is rejected after a while so that a failing test cannot hang.
inline void whenModal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, qApp, [act = std::move(act)] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY2(dialog, "no modal dialog was open");
        QPointer<QWidget> guard(dialog);
        act(dialog);
        if (guard && guard->isVisible()) {
            QTimer::singleShot(3000, qApp, [guard] {
                if (auto* d = qobject_cast<QDialog*>(guard.data()); d && d->isVisible()) d->reject();
            });
        }
    });
}

} // namespace cb::test
