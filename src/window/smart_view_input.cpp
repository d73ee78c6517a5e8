#include "window/smart_view_input.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextEdit>

namespace vellora {

namespace {

bool moves_focus(const QKeyEvent &key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
}

bool opens_menu(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Menu && mods == Qt::NoModifier)
        || (key.key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

} // namespace

SmartViewInput::SmartViewInput(QTextEdit *view, std::function<void(const QPoint &)> open_menu)
    : QObject(view)
    , view(view)
    , open_menu(std::move(open_menu))
{
    // Keys reach the view itself, mouse presses its viewport.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

bool SmartViewInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view && event->type() == QEvent::KeyPress) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        if (moves_focus(key))
            return false;
        if (opens_menu(key))
            open_menu(keyboard_menu_position());
        return true;
    }
    // The event type first: while the view is being destroyed its viewport
    // still gets events, and view->viewport() must not be called then.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && watched == view->viewport()) {
        const auto &mouse = static_cast<const QMouseEvent &>(*event);
        if (mouse.button() == Qt::RightButton || mouse.button() == Qt::MiddleButton) {
            if (event->type() == QEvent::MouseButtonPress)
                open_menu(mouse.globalPosition().toPoint());
            return true;
        }
    }
    return false;
}

QPoint SmartViewInput::keyboard_menu_position() const
{
    // At the text cursor when it is in sight, else at the view's top left.
    const QRect visible = view->viewport()->rect();
    const QRect cursor = view->cursorRect();
    const QPoint local = visible.contains(cursor.center()) ? cursor.bottomLeft() : visible.topLeft();
    return view->viewport()->mapToGlobal(local);
}

} // namespace vellora
