/*
 * Starts SMART self-tests and reads the self-test log. Both requests first go through find_drive,
 * which hands the drive's base device to the second half of the job. A test runs on a detached
 * thread of its own that reaches the panel only through posted steps, so the panel may be
 * destroyed while a test goes on. testing_drives holds a drive from the start of its test until
 * the worker's last step.
 */
#include "window/selftest_panel.h"

#include "tools/smartctl.h"
#include "widgets/guard.h"
#include "window/posting.h"
#include "window/selftest_progress_row.h"
#include "window/selftest_worker.h"
#include "window/status_panel.h"

#include <QPushButton>

#include <thread>

namespace vellora {

void SelfTestPanel::start_smart_test(const QString &test_type)
{
    // Any type other than "short" goes with the long test's button.
    QPushButton *button = test_type == QLatin1String("short") ? short_button : long_button;
    find_drive("start_smart_test", button,
               [this, test_type](const QString &base) { run_selftest_on(base, test_type); });
}

void SelfTestPanel::run_selftest_on(const QString &base, const QString &test_type)
{
    // One test per drive: a second would only share the first one's run.
    if (testing_drives.contains(base)) {
        status.tell(QStringLiteral("A self-test is already running on ") + base + QLatin1Char('.'));
        return;
    }
    // Paired with the removal in the worker's last step. A return added between here and the
    // thread's start would leave the drive taken, and later tests on it would be turned away.
    testing_drives.insert(base);
    emit output_replaced(QStringLiteral("Running ") + test_type + QStringLiteral(" SMART self-test on ") + base
                         + QStringLiteral("...\n"));
    // One shared pointer to the panel for every step: copying a QPointer into
    // each step makes GCC 12 warn of a use after free that is not there.
    const auto target = std::make_shared<const QPointer<SelfTestPanel>>(this);
    // Shared by the worker and the row's stop connection, so it lasts until both have let go of
    // it.
    const auto stop = std::make_shared<SelfTestStop>();
    // The test's progress row, touched only on the UI thread.
    const auto row = std::make_shared<QPointer<SelfTestProgressRow>>();
    // Matched to the members of SelfTestPosts by position. Each function may be called on the
    // worker: it only copies its arguments into a step, and the step does the work on the UI
    // thread.
    const SelfTestPosts posts{
        [target](const QString &start_out) {
            post_to(*target,
                    [start_out](SelfTestPanel &panel) { emit panel.output_appended(start_out + QLatin1Char('\n')); });
        },
        [target, base, test_type](const QString &reason) {
            post_to(*target, [base, test_type, reason](SelfTestPanel &panel) {
                panel.show_selftest_not_started(base, test_type, reason);
            });
        },
        [target, base, stop, row](const QString &kind, const std::optional<QDateTime> &finish, SelfTestTool tool) {
            post_to(*target, [base, kind, stop, row, finish, tool](SelfTestPanel &panel) {
                *row = panel.add_selftest_row(base, kind, finish, tool, stop);
            });
        },
        [target, row](std::optional<int> remaining) {
            // The row is looked up when the step runs, not when it is posted. It is null if no row
            // was added or the row is already deleted, and the update is then skipped.
            post_to(*target, [row, remaining](SelfTestPanel &) {
                if (*row)
                    (*row)->show_remaining(remaining);
            });
        },
        [target, row](const QDateTime &finish) {
            post_to(*target, [row, finish](SelfTestPanel &) {
                if (*row)
                    (*row)->show_finish(finish);
            });
        },
        [target, base](const QString &kind, const SelfTestResult &result) {
            post_to(*target, [base, kind, result](SelfTestPanel &panel) { panel.update_analysis(base, kind, result); });
        },
    };
    // timing and the answer of nvme_usable() are copied while still on the UI thread, so the
    // worker never reads the panel's members.
    std::thread([target, base, test_type, timing = timing, nvme = nvme_usable(), stop, row, posts] {
        run_guarded("self-test", [&] { run_selftest(base, test_type, timing, nvme, stop, posts); });
        // Also after a failure that ended the worker early: a row must not
        // outlive its test, nor the drive stay taken.
        post_to(*target, [row, base](SelfTestPanel &panel) {
            // Steps posted by one thread run in order, so this comes after those the worker posted
            // before it. If the test never got a row, data() is null and delete does nothing.
            delete row->data();
            panel.testing_drives.remove(base);
        });
    }).detach();
}

void SelfTestPanel::view_selftest_log()
{
    find_drive("view_selftest_log", log_button, [this](const QString &base) { read_selftest_log(base); });
}

void SelfTestPanel::read_selftest_log(const QString &base)
{
    status.run_in_background("view_selftest_log", log_button,
                             QStringLiteral("Reading the self-test log of ") + base + QStringLiteral("\u2026"),
                             [this, base, nvme = nvme_usable()](const StatusSay &) -> UiStep {
                                 // The slow read happens on the worker; only the returned step
                                 // emits the signal.
                                 const QString log = read_selftest_log_text(base, nvme);
                                 return [this, log] { emit output_replaced(log + QLatin1Char('\n')); };
                             });
}

} // namespace vellora
