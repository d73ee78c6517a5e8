#include "check/check_main.h"
#include "window/app_main.h"

int main(int argc, char **argv)
{
    // The check runs without a display and never builds the window's
    // application, so no platform plugin is loaded.
    if (vellora::wants_check(argc, argv))
        return vellora::run_check(argc, argv);
    vellora::run_vellora(argc, argv);
}
