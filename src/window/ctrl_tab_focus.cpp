/*
 * Turns Ctrl+Tab and Ctrl+Shift+Tab pressed in the watched view into a plain Tab or Backtab sent
 * to its window.
 */
#include "window/ctrl_tab_focus.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vellora {

CtrlTabFocus::CtrlTabFocus(QWidget *view)
    : QObject(view)
{
    view->installEventFilter(this);
}

bool CtrlTabFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    // The comparisons below are exact, so a keypad flag would otherwise defeat them.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const bool forward = key.key() == Qt::Key_Tab && mods == Qt::ControlModifier;
    // Qt reports Shift+Tab as Key_Backtab with Shift still set.
    const bool backward = key.key() == Qt::Key_Backtab && mods == (Qt::ControlModifier | Qt::ShiftModifier);
    if (!forward && !backward)
        return false;
    // The window moves the focus as it does for a plain Tab elsewhere.
    QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(static_cast<QWidget *>(watched)->window(), &tab);
    // Consumed, so the view does not handle the key too.
    return true;
}

} // namespace vellora
