#pragma once

#include "readers/drive_record.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace vellora {

// Asks where to save a file, proposing a path; empty: nowhere.
using ChooseSaveFile = std::function<QString(QWidget *parent, const QString &proposed)>;

// The one entry point of the Drive History module: makes the window of one
// drive's records (newest first), a top-level child of parent that deletes
// itself on close. An empty choose_save_file means the file dialog.
using CreateHistoryWindow = QWidget *(*)(const QString &model, const QString &serial, const QList<DriveRecord> &records,
                                         const ChooseSaveFile &choose_save_file, QWidget *parent);
inline constexpr char HISTORY_WINDOW_ENTRY[] = "vellora_create_history_window";

} // namespace vellora
