#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

namespace vellora::test {

// Reads and closes the message box an action opens, from inside the box's own
// event loop. Create it right before the action; it stays empty when no box
// opened, and its timer dies with it.
class MessageBoxCatcher {
public:
    MessageBoxCatcher()
    {
        QTimer::singleShot(0, &context, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            ++seen;
            box->accept();
        });
    }

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int seen = 0;

private:
    QObject context;
};

} // namespace vellora::test
