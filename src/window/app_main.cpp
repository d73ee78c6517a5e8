#include "window/app_main.h"

#include "window/vellora_app.h"

#include "window/startup_probe.h"

#include <QApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vellora {

void run_vellora(int argc, char **argv, const std::function<void(VelloraApp &)> &on_start)
{
    // Without a display Qt aborts; say why in one line instead.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("vellora: no graphical display found (DISPLAY and WAYLAND_DISPLAY are unset)\n", stderr);
        std::exit(1);
    }
    // df, blkid and the icon's decoding run while Qt and the window are
    // built; the window waits for them before it is first shown, so its first
    // frame has the list.
    StartupProbe startup;
    // The probe makes Qt objects; Qt takes the first thread that does so for
    // its main thread, which must be this one.
    QThread::currentThread();
    std::thread prober([&startup] { startup = run_startup_probe(); });
    QApplication qapp(argc, argv);
    VelloraApp app(VelloraOptions{}, [&] {
        prober.join();
        return std::move(startup);
    });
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
