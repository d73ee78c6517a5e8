#include "window/vellora_app.h"

#include "readers/selftest_status.h"
#include "tools/selftest_wait.h"
#include "tools/smartctl.h"
#include "window/busy_cursor.h"
#include "window/guard.h"

#include <QListWidget>
#include <QMessageBox>
#include <QTextEdit>

#include <thread>

namespace vellora {

namespace {

// The drive behind the selected volume, looked up on the UI thread. Tells the
// user why when there is none.
std::optional<QString> find_selected_drive(VelloraApp &app)
{
    const QListWidgetItem *first = nullptr;
    for (int row = 0; row < app.volumes_box->count() && !first; ++row) {
        if (app.volumes_box->item(row)->isSelected())
            first = app.volumes_box->item(row);
    }
    if (!first) {
        QMessageBox::warning(&app, QStringLiteral("No Drive Selected"),
                             QStringLiteral("Please select a mounted drive first."));
        return std::nullopt;
    }
    const QString mount_point = app.path_map.value(first->text());
    std::optional<QString> base;
    if (!mount_point.isEmpty()) {
        const BusyCursor busy;
        base = app.resolve_base_device(mount_point);
    }
    if (!base) {
        QMessageBox::critical(&app, QStringLiteral("Error"),
                              QStringLiteral("Could not determine base device for selected mount."));
    }
    return base;
}

void update_analysis(VelloraApp &app, const SelfTestResult &result)
{
    app.append_styled(app.analysis_box, QStringLiteral("\n--- SELF-TEST LOG ---\n"));
    app.append_styled(app.analysis_box, result.verdict.msg + QLatin1Char('\n'), result.verdict.tag);
    if (result.verdict.latest_line)
        app.append_styled(app.analysis_box, *result.verdict.latest_line + QLatin1Char('\n'));
    app.append_styled(app.analysis_box, QLatin1Char('\n') + result.log + QLatin1Char('\n'));
}

// Runs on a detached thread with its own copies; reaches the window only
// through posts, which are dropped once the window is gone.
void selftest_worker(const QPointer<VelloraApp> &app, const QString &base, const QString &test_type,
                     const SelfTestTiming &timing)
{
    // The entries logged before this test are older results; a log still
    // holding just those has nothing to say about this test.
    const QStringList baseline_entries = selftest_entry_lines(fetch_selftest_log(base));

    const QString start_out = run_smart_selftest(base, test_type);
    VelloraApp::post_to(app, [start_out](VelloraApp &ui) {
        ui.append_styled(ui.output_box, start_out + QLatin1Char('\n'));
    });

    const auto limit = test_type == QLatin1String("short") ? timing.short_limit : timing.long_limit;
    const SelfTestWaitSteps steps{
        [&base] { return fetch_selftest_log(base); },
        [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
        [] { return std::chrono::system_clock::now(); },
    };
    const SelfTestResult result =
        wait_for_selftest_result(baseline_entries, limit, timing.poll_interval, steps);
    VelloraApp::post_to(app, [result](VelloraApp &ui) { update_analysis(ui, result); });
}

} // namespace

void VelloraApp::start_smart_test(const QString &test_type)
{
    run_guarded("start_smart_test", [&] {
        const std::optional<QString> base = find_selected_drive(*this);
        if (!base)
            return;
        output_box->clear();
        append_styled(output_box, QStringLiteral("Running ") + test_type
                          + QStringLiteral(" SMART self-test on ") + *base + QStringLiteral("...\n"));
        std::thread([app = QPointer<VelloraApp>(this), base = *base, test_type, timing = selftest_timing] {
            run_guarded("self-test", [&] { selftest_worker(app, base, test_type, timing); });
        }).detach();
    });
}

void VelloraApp::view_selftest_log()
{
    run_guarded("view_selftest_log", [this] {
        const std::optional<QString> base = find_selected_drive(*this);
        if (!base)
            return;
        QString log;
        {
            const BusyCursor busy;
            log = fetch_selftest_log(*base);
        }
        output_box->clear();
        append_styled(output_box, log + QLatin1Char('\n'));
    });
}

} // namespace vellora
