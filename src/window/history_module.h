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

// Names the module's file for tests and runs from the build tree.
inline constexpr char HISTORY_MODULE_VARIABLE[] = "VELLORA_HISTORY_MODULE";

// The module's file: $VELLORA_HISTORY_MODULE when set, else its installed
// place seen from the program's folder.
QString history_module_path();

// The module's entry point, or why there is none.
struct HistoryModule {
    CreateHistoryWindow create = nullptr;
    QString path;
    QString error; // the loader's reason when create is empty
};

// Loads the module on first use and keeps it loaded; after a failure the
// next call tries again. UI thread only.
HistoryModule load_history_module();

} // namespace vellora
