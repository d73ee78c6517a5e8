#include "window/vellora_app.h"

#include "readers/selftest_status.h"
#include "tools/device_tools.h"
#include "tools/selftest_wait.h"
#include "tools/smartctl.h"
#include "window/guard.h"

#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include <thread>

namespace vellora {

namespace {

// What a self-test worker hands to the window, through posts that are
// dropped once the window is gone.
struct SelfTestPosts {
    std::function<void(const QString &)> started;
    std::function<void(const SelfTestResult &)> finished;
};

// Runs on a detached thread with its own copies.
void selftest_worker(const QString &base, const QString &test_type, const SelfTestTiming &timing,
                     const SelfTestPosts &posts)
{
    // The entries logged before this test are older results; a log still
    // holding just those has nothing to say about this test.
    const QStringList baseline_entries = selftest_entry_lines(fetch_selftest_log(base));

    const QString start_out = run_smart_selftest(base, test_type);
    posts.started(start_out);

    const auto limit = test_type == QLatin1String("short") ? timing.short_limit : timing.long_limit;
    const SelfTestWaitSteps steps{
        [&base] { return fetch_selftest_log(base); },
        [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
        [] { return std::chrono::system_clock::now(); },
    };
    const SelfTestResult result =
        wait_for_selftest_result(baseline_entries, limit, timing.poll_interval, steps);
    posts.finished(result);
}

void no_base_device(VelloraApp &app)
{
    QMessageBox::critical(&app, QStringLiteral("Error"),
                          QStringLiteral("Could not determine base device for selected mount."));
}

} // namespace

// Looks the drive behind the selected volume up on a worker, then hands it
// to found on the UI thread, unless the selection changed meanwhile. Tells
// the user why when there is none.
void VelloraApp::find_selected_drive(const char *where, QObject *control,
                                     const std::function<void(VelloraApp &, const QString &)> &found)
{
    const QListWidgetItem *first = nullptr;
    for (int row = 0; row < volumes_box->count() && !first; ++row) {
        if (volumes_box->item(row)->isSelected())
            first = volumes_box->item(row);
    }
    if (!first) {
        QMessageBox::warning(this, QStringLiteral("No Drive Selected"),
                             QStringLiteral("Please select a mounted drive first."));
        return;
    }
    const QString mount_point = path_map.value(first->text());
    if (mount_point.isEmpty()) {
        no_base_device(*this);
        return;
    }
    run_in_background(where, control, QStringLiteral("Finding the drive\u2026"),
                      [mount_point, exists = options.device_exists, serial = selection_serial,
                       found](const StatusSay &) -> UiStep {
                          const std::optional<QString> base = find_base_device(mount_point, exists);
                          return [base, serial, found](VelloraApp &app) {
                              if (app.selection_serial != serial)
                                  return;
                              if (base)
                                  found(app, *base);
                              else
                                  no_base_device(app);
                          };
                      });
}

void VelloraApp::update_analysis(const SelfTestResult &result)
{
    append_styled(analysis_box, QStringLiteral("\n--- SELF-TEST LOG ---\n"));
    append_styled(analysis_box, result.verdict.msg + QLatin1Char('\n'), result.verdict.tag);
    if (result.verdict.latest_line)
        append_styled(analysis_box, *result.verdict.latest_line + QLatin1Char('\n'));
    append_styled(analysis_box, QLatin1Char('\n') + result.log + QLatin1Char('\n'));
}

void VelloraApp::start_smart_test(const QString &test_type)
{
    run_guarded("start_smart_test", [&] {
        QPushButton *button = test_type == QLatin1String("short") ? short_button : long_button;
        find_selected_drive("start_smart_test", button, [test_type](VelloraApp &app, const QString &base) {
            app.run_selftest_on(base, test_type);
        });
    });
}

void VelloraApp::run_selftest_on(const QString &base, const QString &test_type)
{
    output_box->clear();
    append_styled(output_box, QStringLiteral("Running ") + test_type + QStringLiteral(" SMART self-test on ") + base
                      + QStringLiteral("...\n"));
    const QPointer<VelloraApp> self(this);
    const SelfTestPosts posts{
        [self](const QString &start_out) {
            post_to(self, [start_out](VelloraApp &app) {
                app.append_styled(app.output_box, start_out + QLatin1Char('\n'));
            });
        },
        [self](const SelfTestResult &result) {
            post_to(self, [result](VelloraApp &app) { app.update_analysis(result); });
        },
    };
    std::thread([base, test_type, timing = options.selftest_timing, posts] {
        run_guarded("self-test", [&] { selftest_worker(base, test_type, timing, posts); });
    }).detach();
}

void VelloraApp::view_selftest_log()
{
    run_guarded("view_selftest_log", [this] {
        find_selected_drive("view_selftest_log", log_button,
                            [](VelloraApp &app, const QString &base) { app.read_selftest_log(base); });
    });
}

void VelloraApp::read_selftest_log(const QString &base)
{
    run_in_background("view_selftest_log", log_button,
                      QStringLiteral("Reading the self-test log of ") + base + QStringLiteral("\u2026"),
                      [base](const StatusSay &) -> UiStep {
                          const QString log = fetch_selftest_log(base);
                          return [log](VelloraApp &app) {
                              app.output_box->clear();
                              app.append_styled(app.output_box, log + QLatin1Char('\n'));
                          };
                      });
}

} // namespace vellora
