/*
 * Writes self-test blocks into the analysis box and adds a progress row for a running test. A
 * block starts with the heading that names the drive and the kind of test, so the heading must be
 * appended before the text that belongs to it.
 */
#include "window/vellora_app.h"

#include "window/selftest_progress_row.h"

#include <QTextEdit>
#include <QVBoxLayout>

namespace vellora {

void VelloraApp::append_selftest_heading(const QString &base, const QString &test_type)
{
    append_styled(analysis_box, QStringLiteral("\n--- SELF-TEST LOG ---\n"));
    append_styled(analysis_box, selftest_drive_line(base, test_type) + QLatin1Char('\n'));
}

void VelloraApp::show_selftest_not_started(const QString &base, const QString &test_type, const QString &reason)
{
    append_selftest_heading(base, test_type);
    append_styled(analysis_box,
                  QStringLiteral("\u26A0\uFE0F The self-test did not start: ") + reason + QLatin1Char('\n'),
                  QStringLiteral("caution"));
}

SelfTestProgressRow *VelloraApp::add_selftest_row(const QString &base, const QString &test_type,
                                                  const std::optional<QDateTime> &finish,
                                                  const std::shared_ptr<SelfTestStop> &stop)
{
    // The callback holds a share of stop, which keeps it valid for as long as the row can ask for
    // a stop.
    auto *row = new SelfTestProgressRow(base, test_type, finish, [this, base, stop] { stop_smart_test(base, stop); });
    selftest_progress_area->layout()->addWidget(row);
    return row;
}

} // namespace vellora
