#pragma once

#include <QGuiApplication>

namespace vellora {

// Shows the busy cursor while an action blocks the window on a tool, and
// restores it however the action ends.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace vellora
