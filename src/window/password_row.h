#pragma once

#include <QList>
#include <QObject>

class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace vellora {

// The password for privileged commands: its masked entry and the Save
// button, which stores it for this session.
class PasswordRow : public QObject {
    Q_OBJECT

public:
    // window is the dialogs' parent.
    explicit PasswordRow(QWidget *window);

    // Adds the label, the entry and Save to row; returns the widgets that
    // take the focus, in tab order.
    QList<QWidget *> place(QHBoxLayout &row);

signals:
    // A password that is not empty was stored.
    void password_saved();

private:
    void save_password();

    QWidget *window;
    QLineEdit *pw_entry = nullptr;
    QWidget *save_button = nullptr;
};

} // namespace vellora
