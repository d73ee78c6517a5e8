/*
 * Queues a step to the application object, dropping it when no such object exists.
 */
#include "window/posting.h"

#include <QCoreApplication>

namespace vellora {

void post_step(std::function<void()> step)
{
    QCoreApplication *core = QCoreApplication::instance();
    if (!core)
        return;
    QMetaObject::invokeMethod(core, std::move(step), Qt::QueuedConnection);
}

} // namespace vellora
