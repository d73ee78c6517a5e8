#include "window/vellora_app.h"

#include "tools/device_tools.h"
#include "tools/smartctl.h"
#include "window/guard.h"
#include "window/plain_message.h"
#include "window/selftest_progress_row.h"
#include "window/selftest_worker.h"

#include <QDateTime>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

#include <thread>

namespace vellora {

namespace {

void no_base_device(VelloraApp &app)
{
    plain_critical(&app, QStringLiteral("Error"),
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
        plain_warning(this, QStringLiteral("No Drive Selected"),
                      QStringLiteral("Please select a mounted drive first."));
        return;
    }
    const QString mount_point = path_map.value(first->text());
    if (mount_point.isEmpty()) {
        no_base_device(*this);
        return;
    }
    run_in_background(
        where, control, QStringLiteral("Finding the drive\u2026"),
        [mount_point, exists = options.device_exists, serial = selection_serial, found](const StatusSay &) -> UiStep {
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

void VelloraApp::update_analysis(const QString &base, const QString &test_type, const SelfTestResult &result)
{
    append_selftest_heading(base, test_type);
    append_styled(analysis_box, result.verdict.msg + QLatin1Char('\n'), result.verdict.tag);
    if (result.verdict.latest_line)
        append_styled(analysis_box, *result.verdict.latest_line + QLatin1Char('\n'));
    append_in_pieces(analysis_box, QLatin1Char('\n') + result.log + QLatin1Char('\n'));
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
    append_styled(output_box,
                  QStringLiteral("Running ") + test_type + QStringLiteral(" SMART self-test on ") + base
                      + QStringLiteral("...\n"));
    const QPointer<VelloraApp> self(this);
    const auto stop = std::make_shared<SelfTestStop>();
    // The test's progress row, touched only on the UI thread.
    const auto row = std::make_shared<QPointer<SelfTestProgressRow>>();
    const SelfTestPosts posts{
        [self](const QString &start_out) {
            post_to(self, [start_out](VelloraApp &app) {
                app.append_in_pieces(app.output_box, start_out + QLatin1Char('\n'));
            });
        },
        [self, base, test_type](const QString &reason) {
            post_to(self, [base, test_type, reason](VelloraApp &app) {
                app.show_selftest_not_started(base, test_type, reason);
            });
        },
        [self, base, test_type, stop, row](const std::optional<QDateTime> &finish) {
            post_to(self, [base, test_type, stop, row, finish](VelloraApp &app) {
                *row = app.add_selftest_row(base, test_type, finish, stop);
            });
        },
        [self, row](std::optional<int> remaining) {
            post_to(self, [row, remaining](VelloraApp &) {
                if (*row)
                    (*row)->show_remaining(remaining);
            });
        },
        [self, base, test_type](const SelfTestResult &result) {
            post_to(self, [base, test_type, result](VelloraApp &app) { app.update_analysis(base, test_type, result); });
        },
    };
    std::thread([self, base, test_type, timing = options.selftest_timing, stop, row, posts] {
        run_guarded("self-test", [&] { run_selftest(base, test_type, timing, stop, posts); });
        // Also after a failure that ended the worker early: a row must not
        // outlive its test.
        post_to(self, [row](VelloraApp &) { delete row->data(); });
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
                              app.append_in_pieces(app.output_box, log + QLatin1Char('\n'));
                          };
                      });
}

} // namespace vellora
