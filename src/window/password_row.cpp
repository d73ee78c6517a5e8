/*
 * Puts a password entry and its Save button into a caller's row and passes what is typed to
 * set_sudo_password. place creates the entry that save_password reads, and connects both a click
 * on Save and Return in the entry to it. The outcome is told in a message box, and a password that
 * is not empty is also announced by password_saved.
 */
#include "window/password_row.h"

#include "tools/password_store.h"
#include "widgets/guard.h"
#include "window/plain_message.h"
#include "window/styles.h"
#include "window/widget_making.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vellora {

PasswordRow::PasswordRow(QWidget *window)
    : QObject(window)
    , window(window)
{
    setObjectName(QStringLiteral("password_row"));
}

QList<QWidget *> PasswordRow::place(QHBoxLayout &row)
{
    auto *pw_label = new QLabel(QStringLiteral("Authorization Required:"));
    pw_entry = new QLineEdit;
    pw_entry->setObjectName(QStringLiteral("pw_entry"));
    pw_entry->setEchoMode(QLineEdit::Password);
    pw_entry->setStyleSheet(password_style_sheet());
    pw_entry->setFixedWidth(entry_width(pw_entry, 15));
    pw_entry->setAccessibleName(QStringLiteral("Password"));
    pw_label->setBuddy(pw_entry);
    auto *button = styled_button(QStringLiteral("Save"), "Auth.TButton");
    save_button = button;
    row.addSpacing(5);
    row.addWidget(pw_label);
    add_spaced(&row, pw_entry, 2, 2);
    row.addWidget(button);
    row.addSpacing(5);

    on(button, &QPushButton::clicked, this, "save_password", [this] { save_password(); });
    on(pw_entry, &QLineEdit::returnPressed, this, "save_password", [this] { save_password(); });
    return {pw_entry, save_button};
}

void PasswordRow::save_password()
{
    // Spaces around the password are dropped, so an entry of spaces alone counts as empty.
    const QString password = pw_entry->text().trimmed();
    set_sudo_password(password);
    if (!password.isEmpty()) {
        // Emitted before the message box, which would hold the signal back until the user closed
        // it.
        emit password_saved();
        plain_information(window, QStringLiteral("Authorization"), QStringLiteral("Password saved for this session."));
    } else {
        plain_warning(window, QStringLiteral("Authorization"), QStringLiteral("No password entered."));
    }
}

} // namespace vellora
