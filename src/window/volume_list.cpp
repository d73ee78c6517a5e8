#include "window/vellora_app.h"

#include "tools/device_type_memory.h"

#include <QListWidget>
#include <QTextEdit>

#include <exception>

namespace vellora {

namespace {

QString failure_text(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace

void VelloraApp::list_volumes()
{
    show_volumes(probe_volumes());
}

void VelloraApp::show_volumes(const VolumeProbe &probe)
{
    // Reports and lookups still on their way belong to the list that goes.
    ++selection_serial;
    volumes_box->clear();
    path_map.clear();
    // Drives may have been swapped behind the same names.
    forget_device_types();
    std::exception_ptr failure = probe.failure;
    // In df's order; the first row whose query failed ends the list there.
    for (size_t i = 0; !failure && i < probe.uuids.size(); ++i) {
        if (probe.uuids[i].failure) {
            failure = probe.uuids[i].failure;
            break;
        }
        const QString line = volume_line(probe.rows[qsizetype(i)], probe.uuids[i].text);
        volumes_box->addItem(line);
        path_map.insert(line, probe.rows[qsizetype(i)].mountpoint);
    }
    for (const QString &problem : probe.problems)
        append_styled(output_box, QStringLiteral("Error listing volumes: ") + problem + QLatin1Char('\n'));
    if (failure) {
        append_styled(output_box,
                      QStringLiteral("Error listing volumes: ") + failure_text(failure) + QLatin1Char('\n'));
    }
}

} // namespace vellora
