#pragma once

#include "widgets/history_module_entry.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace vellora {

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
