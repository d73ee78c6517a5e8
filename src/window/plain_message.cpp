/*
 * Four kinds of message box over one helper, show, differing in icon, buttons and details. show
 * returns the pressed button once the box is closed.
 */
#include "window/plain_message.h"

#include <QMessageBox>

namespace vellora {

namespace {

QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
                                 const QString &details = {})
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // The details pane is a plain text view already.
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.setDefaultButton(default_button);
    // exec runs an event loop of its own, so timers and posted calls still run while the caller
    // waits here.
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

void plain_information(QWidget *parent, const QString &title, const QString &text, const QString &details)
{
    show(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok, details);
}

void plain_warning(QWidget *parent, const QString &title, const QString &text)
{
    show(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void plain_critical(QWidget *parent, const QString &title, const QString &text, const QString &details)
{
    show(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok, details);
}

bool plain_question(QWidget *parent, const QString &title, const QString &text)
{
    // Escape or closing the box counts as No, the only button with a rejecting role, so true needs
    // an explicit Yes.
    return show(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace vellora
