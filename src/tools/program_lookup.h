#pragma once

#include <QString>

namespace vellora {

// The file to start for a program name: a name holding a slash as it is, else
// the first executable on PATH, else one in the system's sbin folders.
// Empty when there is none.
QString find_program(const QString &name);

} // namespace vellora
