#include "window/vellora_app.h"

#include "window/guard.h"

#include <QCoreApplication>

namespace vellora {

void VelloraApp::post_to_ui(std::function<void()> step)
{
    post_to(QPointer<VelloraApp>(this), [step = std::move(step)](VelloraApp &) { step(); });
}

void VelloraApp::post_to(const QPointer<VelloraApp> &app, std::function<void(VelloraApp &)> step)
{
    QCoreApplication *core = QCoreApplication::instance();
    if (!core)
        return;
    QMetaObject::invokeMethod(
        core,
        [app, step = std::move(step)] {
            // Checked here, on the UI thread, where the window is destroyed.
            if (app)
                run_guarded("posted step", [&] { step(*app); });
        },
        Qt::QueuedConnection);
}

} // namespace vellora
