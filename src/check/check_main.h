#pragma once

namespace vellora {

// Whether the program's arguments ask for the check without the window.
bool wants_check(int argc, char **argv);

// `vellora --check [OPTIONS] [DEVICE...]`: checks the drives, prints one
// form, writes the Prometheus file if asked, and returns the exit status.
// Builds no QGuiApplication, so it needs no display.
int run_check(int argc, char **argv);

} // namespace vellora
