#include "window/app_main.h"

#include "window/vellora_app.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace vellora {

void run_vellora(int argc, char **argv, const std::function<void(VelloraApp &)> &on_start)
{
    // Without a display Qt aborts; say why in one line instead.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("vellora: no graphical display found (DISPLAY and WAYLAND_DISPLAY are unset)\n", stderr);
        std::exit(1);
    }
    QApplication qapp(argc, argv);
    VelloraApp app;
    app.show();
    if (on_start)
        on_start(app);
    const int rc = qapp.exec();
    // Background workers may still be waiting on a drive. They are abandoned,
    // never joined: end the process here, before any destructor could run
    // under a worker's feet.
    std::fflush(nullptr);
    std::_Exit(rc);
}

} // namespace vellora
