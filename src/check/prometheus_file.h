#pragma once

#include <QString>

namespace vellora {

// Replaces the file at path with text in one step (written beside it, then
// renamed), readable by all (mode 0644), so a collector never reads half a
// file. Returns why it could not, or an empty text.
QString write_prometheus_file(const QString &path, const QString &text);

} // namespace vellora
