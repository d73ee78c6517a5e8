#pragma once

#include <functional>

namespace vellora {

class VelloraApp;

// The program: checks for a display, shows the window, runs the event loop and
// ends the process with the loop's status. on_start runs once the window is
// shown (test drivers use it; the program passes nothing). Never returns.
[[noreturn]] void run_vellora(int argc, char **argv, const std::function<void(VelloraApp &)> &on_start = {});

} // namespace vellora
