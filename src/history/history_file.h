#pragma once

#include <QDateTime>
#include <QString>

namespace vellora {

// The history file: $XDG_DATA_HOME/vellora/history.sqlite, where an unset or
// relative XDG_DATA_HOME means ~/.local/share.
QString history_file_path();

// Makes the file's folder (mode 0700) and an empty file (mode 0600) when they
// are missing. Returns why it could not, or an empty text.
QString prepare_history_file(const QString &path);

// Moves a damaged file, with its journal files, aside as
// "{path}.broken-{yyyyMMdd-HHmmss}" of local time at. Returns the new path,
// or an empty text when it could not be moved.
QString move_history_aside(const QString &path, const QDateTime &at);

// Deletes the file and its journal files. Returns why it could not, or an
// empty text.
QString delete_history_file(const QString &path);

} // namespace vellora
