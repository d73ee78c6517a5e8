#include "window/history_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace vellora {

QString history_module_path()
{
    const QString named = qEnvironmentVariable(HISTORY_MODULE_VARIABLE);
    if (!named.isEmpty())
        return named;
    // Relative to the program, so any install prefix and the build tree
    // (which mirrors the installed layout) find it.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                           + QStringLiteral(VELLORA_HISTORY_MODULE_FROM_BIN));
}

HistoryModule load_history_module()
{
    static CreateHistoryWindow loaded = nullptr;
    HistoryModule module;
    module.path = history_module_path();
    if (loaded) {
        module.create = loaded;
        return module;
    }
    // Never unloaded: the windows it made, and their workers, run its code.
    QLibrary library(module.path);
    if (!library.load()) {
        module.error = library.errorString();
        return module;
    }
    loaded = reinterpret_cast<CreateHistoryWindow>(library.resolve(HISTORY_WINDOW_ENTRY));
    if (!loaded)
        module.error = library.errorString();
    module.create = loaded;
    return module;
}

} // namespace vellora
