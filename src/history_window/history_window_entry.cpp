// The module's one exported symbol; the window finds it by name.
#include "history_window/drive_history_window.h"
#include "widgets/history_module_entry.h"

#include <type_traits>

// C linkage keeps the symbol's name unmangled for the lookup. The returned window deletes itself
// when closed, or goes with its parent, so the caller must not delete it after that.
extern "C" Q_DECL_EXPORT QWidget *vellora_create_history_window(const QString &model, const QString &serial,
                                                                const QList<vellora::DriveRecord> &records,
                                                                const vellora::ChooseSaveFile &choose_save_file,
                                                                QWidget *parent)
{
    return new vellora::DriveHistoryWindow(model, serial, records, choose_save_file, parent);
}

// A lookup by name yields an untyped address, so a changed parameter would otherwise go unnoticed
// until the call.
static_assert(std::is_same_v<decltype(&vellora_create_history_window), vellora::CreateHistoryWindow>,
              "the entry point matches what the window looks up");
