#include "ui/vellora_app.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    // Without a display Qt aborts; say why in one line instead.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("vellora: no graphical display found (DISPLAY and WAYLAND_DISPLAY are unset)\n", stderr);
        return 1;
    }
    QApplication qapp(argc, argv);
    int rc = 0;
    {
        vellora::VelloraApp app;
        app.show();
        rc = qapp.exec();
    }
    // Background workers may still be waiting on a drive; they are abandoned,
    // never joined, so the process ends here without running destructors
    // that could race with them.
    std::fflush(nullptr);
    std::_Exit(rc);
}
