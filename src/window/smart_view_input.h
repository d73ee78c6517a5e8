#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QTextEdit;

namespace vellora {

// Makes a text view read-only for the keyboard while the mouse still selects:
// every key press is swallowed before the view's own handling, except Tab and
// Shift+Tab, which move the focus on so keyboard users are never trapped.
// The right and middle mouse buttons, the Menu key and Shift+F10 call
// open_menu with the position (on the screen) where the menu belongs.
class SmartViewInput : public QObject {
public:
    SmartViewInput(QTextEdit *view, std::function<void(const QPoint &)> open_menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint keyboard_menu_position() const;

    QTextEdit *view;
    std::function<void(const QPoint &)> open_menu;
};

} // namespace vellora
