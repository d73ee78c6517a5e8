#include "window/vellora_app.h"

#include "readers/volume_rows.h"
#include "tools/device_type_memory.h"
#include "tools/volume_tools.h"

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
    volumes_box->clear();
    path_map.clear();
    // Drives may have been swapped behind the same names.
    forget_device_types();
    try {
        const QList<DfRow> rows = listed_df_rows(run_df());
        QStringList devices;
        for (const DfRow &row : rows)
            devices << row.device;
        const std::vector<UuidAnswer> uuids = fetch_uuids(devices);

        // In df's order; the first row whose query failed ends the list there.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (uuids[i].failure)
                std::rethrow_exception(uuids[i].failure);
            const QString line = volume_line(rows[i], uuids[i].text);
            volumes_box->addItem(line);
            path_map.insert(line, rows[i].mountpoint);
        }
    } catch (...) {
        append_styled(output_box,
                      QStringLiteral("Error listing volumes: ") + failure_text(std::current_exception())
                          + QLatin1Char('\n'));
    }
}

} // namespace vellora
