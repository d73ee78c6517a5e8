#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

namespace vellora::test {

// Reads and closes the message boxes an action opens, from inside each box's
// own event loop, whether the action opens it at once or when its worker
// ends. Create it right before the action; it stays empty when no box opened,
// and its timer dies with it.
class MessageBoxCatcher {
public:
    MessageBoxCatcher()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, &context, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            format = box->textFormat();
            details = box->detailedText();
            ++seen;
            box->accept();
        });
        timer.start();
    }

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QString details; // what "Show Details…" shows

    int seen = 0;

private:
    QObject context;
    QTimer timer;
};

} // namespace vellora::test
