#include "window/vellora_app.h"

#include "window/drive_history.h"
#include "window/drive_panel.h"
#include "window/drive_report.h"
#include "widgets/guard.h"
#include "window/pack_column.h"
#include "window/password_row.h"
#include "window/report_views.h"
#include "window/selftest_panel.h"
#include "window/status_panel.h"
#include "window/stop_row.h"
#include "window/volume_list.h"
#include "window/widget_making.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellora {

void VelloraApp::_build_ui()
{
    status_panel = new StatusPanel(this);
    password_row = new PasswordRow(this);
    drive_panel = new DrivePanel(this, *status_panel, options.device_exists);
    volume_list = new VolumeList(this, *status_panel, options.device_exists);
    report_views = new ReportViews(this);
    selftest_panel = new SelfTestPanel(
        this, *status_panel, options.selftest_timing, options.nvme_available,
        [this](const char *where, QObject *control, const std::function<void(const QString &)> &found) {
            // The drive chosen in the strip, when it was chosen after any volume.
            if (const QString drive = drive_panel->chosen_drive(); !drive.isEmpty())
                found(drive);
            else
                volume_list->find_selected_drive(where, control, found);
        });
    stop_row = new StopRow(this, *status_panel, options.device_exists);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame;
    outer->addWidget(frame);
    auto *column = new PackColumn(frame);
    column->setContentsMargins(10, 10, 10, 10);
    // Tab order follows the window from top to bottom, left to right.
    QList<QWidget *> tab_chain;

    // Top bar: the password on the left, the Options menu at the top right.
    auto *top_bar = bare_row();
    tab_chain << password_row->place(*top_bar);
    top_bar->addStretch(1);
    auto *options_button = new QToolButton;
    options_button->setText(QStringLiteral("Options"));
    options_button->setPopupMode(QToolButton::InstantPopup);
    options_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    options_button->setAutoRaise(false);
    auto *options_menu = new QMenu(options_button);
    QAction *clear_action = options_menu->addAction(QStringLiteral("Clear Results"));
    refresh_action = options_menu->addAction(QStringLiteral("Refresh Drives"));
    refresh_action->setObjectName(QStringLiteral("refresh_action"));
    check_all_action = options_menu->addAction(QStringLiteral("Check All Drives"));
    check_all_action->setObjectName(QStringLiteral("check_all_action"));
    save_report_action = options_menu->addAction(QStringLiteral("Save Report\u2026"));
    save_report_action->setObjectName(QStringLiteral("save_report_action"));
    forget_history_action = options_menu->addAction(QStringLiteral("Forget History\u2026"));
    forget_history_action->setObjectName(QStringLiteral("forget_history_action"));
    options_menu->addSeparator();
    QAction *exit_action = options_menu->addAction(QStringLiteral("Exit"));
    options_button->setMenu(options_menu);
    top_bar->addWidget(options_button, 0, Qt::AlignTop);
    tab_chain << options_button;
    column->add_fixed(top_bar);
    column->add_gap(5);

    tab_chain << drive_panel->place(*column);
    tab_chain << volume_list->place(*column);
    tab_chain << report_views->place_smart_view(*column);
    // "Drive History…" in the Options menu too, enabled with the SMART view's entry.
    options_menu->insertAction(forget_history_action, report_views->history_entry());

    // A line between the views and the actions.
    auto *separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    column->add_gap(8);
    column->add_fixed(separator);
    column->add_gap(8);

    tab_chain << selftest_panel->place_buttons(*column);
    column->add_gap(10);

    // Power-off, against the right edge.
    auto *power_row = bare_row();
    tab_chain << stop_row->place(*power_row);
    column->add_gap(5);
    column->add_fixed(power_row);
    column->add_gap(5);

    tab_chain << report_views->place_output_view(*column);
    tab_chain << selftest_panel->place_analysis_view(*column);
    status_panel->place(*column);

    for (qsizetype i = 1; i < tab_chain.size(); ++i)
        setTabOrder(tab_chain[i - 1], tab_chain[i]);

    drive_history = new DriveHistoryActions(this, *status_panel, forget_history_action, options.choose_save_file);

    on(clear_action, &QAction::triggered, this, "clear_results", [this] { clear_results(); });
    on(refresh_action, &QAction::triggered, this, "refresh_all", [this] { refresh_all(); });
    on(check_all_action, &QAction::triggered, this, "check_all_drives", [this] { check_all_drives(); });
    on(save_report_action, &QAction::triggered, this, "save_report", [this] { save_report(); });
    on(forget_history_action, &QAction::triggered, this, "forget_history", [this] { drive_history->forget_history(); });
    on(exit_action, &QAction::triggered, this, "exit", [] { QCoreApplication::exit(0); });
}

void VelloraApp::show_report(const QList<StyledLine> &block, const DriveReport &report)
{
    run_guarded("show_report", [&] {
        report_views->show_report(block, report);
        drive_history->set_shown_drive(report.history.drive);
        // The self-test results shown are those of the drive whose report is shown.
        if (report.base)
            selftest_panel->show_drive(*report.base);
    });
}

// Signals between the panels: each says what happened or what the user
// asked for; the window decides who acts on it.
void VelloraApp::wire_panels()
{
    // One password reads every drive; the report asked for before, which had
    // no password to work with, follows once sudo took the password, so a
    // wrong one is tried once.
    on(password_row, &PasswordRow::password_saved, this, "check_all_drives",
       [this] { drive_panel->check_all([this] { volume_list->on_volume_select(); }); });

    // The newest choice wins, of a volume or of a drive; a volume's report
    // shows its drive's row as selected.
    connect(volume_list, &VolumeList::volume_chosen, drive_panel, &DrivePanel::drop_choice);
    connect(drive_panel, &DrivePanel::drive_chosen, volume_list, &VolumeList::clear_selection);
    connect(drive_panel, &DrivePanel::drive_chosen, stop_row, &StopRow::set_device);
    connect(volume_list, &VolumeList::report_ready, drive_panel,
            [this](const QList<StyledLine> &, const DriveReport &report) {
                if (report.base)
                    drive_panel->show_drive_of(*report.base);
            });
    // A report from either list is shown the same way.
    connect(drive_panel, &DrivePanel::report_ready, this, &VelloraApp::show_report);
    connect(volume_list, &VolumeList::report_ready, this, &VelloraApp::show_report);
    connect(drive_panel, &DrivePanel::history_moved, drive_history, &DriveHistoryActions::tell_history_moved);
    connect(volume_list, &VolumeList::history_moved, drive_history, &DriveHistoryActions::tell_history_moved);
    connect(volume_list, &VolumeList::problem_found, report_views, &ReportViews::append_output);

    connect(report_views, &ReportViews::history_requested, drive_history,
            [this] { run_guarded("show_drive_history", [this] { drive_history->show_drive_history(); }); });
    connect(drive_history, &DriveHistoryActions::history_available, report_views, &ReportViews::set_history_available);
    connect(drive_history, &DriveHistoryActions::history_forgotten, report_views, &ReportViews::show_history_forgotten);

    connect(selftest_panel, &SelfTestPanel::output_replaced, report_views, &ReportViews::replace_output);
    connect(selftest_panel, &SelfTestPanel::output_appended, report_views, &ReportViews::append_output);
    on(selftest_panel, &SelfTestPanel::clear_requested, this, "clear_results", [this] { clear_results(); });

    connect(stop_row, &StopRow::volumes_probed, volume_list, &VolumeList::show_volumes);

    // Nothing to save while the views are empty.
    for (const QTextDocument *document :
         {report_views->smart_document(), report_views->output_document(), selftest_panel->analysis_document()})
        on(document, &QTextDocument::contentsChanged, this, "update_save_report", [this] { update_save_report(); });
    update_save_report();
}

} // namespace vellora
