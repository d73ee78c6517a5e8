#pragma once

#include "readers/drive_record.h"
#include "readers/report_block.h"
#include "window/startup_probe.h"
#include "window/vellora_options.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDate;
class QDateTime;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QDateTime;
class QPoint;
class QPushButton;
class QTextCharFormat;
class QTextEdit;

namespace vellora {

struct DriveReport;
struct SelfTestResult;
class SelfTestProgressRow;
class SelfTestStop;

// The one window of the tool: its widgets, the volume map and the actions.
// Widgets carry their member names as object names.
class VelloraApp : public QWidget {
    Q_OBJECT

public:
    // Builds the window and fills the volume list from startup() (a probe
    // started earlier, so that it ran while the window was built) or, without
    // one, from a probe of its own.
    explicit VelloraApp(const VelloraOptions &options = {}, const std::function<StartupProbe()> &startup = {});
    ~VelloraApp() override;

    // Runs step on the UI thread as soon as the event loop is free. Safe from
    // any thread; the step is dropped if the window is gone by then.
    void post_to_ui(std::function<void()> step);

    // The same for worker threads that may outlive the window: take the
    // QPointer on the UI thread when the worker starts, post through it later.
    static void post_to(const QPointer<VelloraApp> &app, std::function<void(VelloraApp &)> step);

    // Appends text at the end of view in the named style of that view
    // ("success", "fail", "caution", "heading", "info"); no style when empty.
    void append_styled(QTextEdit *view, const QString &text, const QString &style = QString());

    // Window actions.
    void save_password();
    void clear_results();
    void refresh_all();
    void show_smart_menu(const QPoint &global_pos);
    void copy_smart_selection();
    void select_all_smart();
    void save_report();

    // Drive history.
    void show_drive_history();
    void forget_history();

    // Volume list and drive lookup.
    void list_volumes();
    std::optional<QString> resolve_base_device(const QString &any_path) const;

    // Drive report.
    void on_volume_select();
    void fetch_drive_info_async(const QString &path);

    // Self-tests and the log view.
    void start_smart_test(const QString &test_type);
    void view_selftest_log();

    // Power-off.
    void unmount_drive();

    // A step for the UI thread, handed back by a worker.
    using UiStep = std::function<void(VelloraApp &)>;
    // Puts a worker's current doing into the status line.
    using StatusSay = std::function<void(const QString &)>;

    // Runs work on a detached thread. Meanwhile control is disabled, the
    // pointer is busy and the status line shows status (or what work says
    // later); then, on the UI thread, all that ends and the step work
    // returned runs. where names the work in failure messages.
    void run_in_background(const char *where, QObject *control, const QString &status,
                           std::function<UiStep(const StatusSay &)> work);

private:
    // One action running in the background.
    struct BusyAction {
        int id;
        QPointer<QObject> control;
        QString status;
    };

    int begin_busy(QObject *control, const QString &status);
    void set_status(int id, const QString &status);
    void end_busy(int id);
    void show_busy_state();
    QString selected_line() const;
    QString report_file_name(const QDate &day) const;
    QStringList report_parts(const QDateTime &when) const;
    void update_save_report();
    QTextCharFormat view_format(const QTextEdit *view, const QString &style) const;
    // Appends text like append_styled, a piece per event-loop turn, so that
    // a report of many megabytes never holds the window still.
    void append_in_pieces(QTextEdit *view, const QString &text, const QString &style = QString());
    void update_history_action();
    void tell_history_moved(const QString &moved_to);
    void open_history_window(const DriveRecord &drive, const QList<DriveRecord> &records);

    void _build_ui();
    void show_volumes(const VolumeProbe &probe);
    void update_ui(const QList<StyledLine> &block, const DriveReport &report);
    void find_selected_drive(const char *where, QObject *control,
                             const std::function<void(VelloraApp &, const QString &)> &found);
    void run_selftest_on(const QString &base, const QString &test_type);
    void read_selftest_log(const QString &base);
    void update_analysis(const QString &base, const QString &test_type, const SelfTestResult &result);
    void append_selftest_heading(const QString &base, const QString &test_type);
    void show_selftest_not_started(const QString &base, const QString &test_type, const QString &reason);
    SelfTestProgressRow *add_selftest_row(const QString &base, const QString &test_type,
                                          const std::optional<QDateTime> &finish,
                                          const std::shared_ptr<SelfTestStop> &stop);
    void stop_smart_test(const QString &base, const std::shared_ptr<SelfTestStop> &stop);

    void on_volume_press();

    VelloraOptions options;
    QHash<QString, QString> path_map;
    // Counts selections (and refreshes): a drive report may fill the views,
    // and a drive lookup may start its action, only while no newer one was
    // asked for.
    quint64 selection_serial = 0;
    // Set while the event that changed the selection is being handled, so the
    // press that caused it does not ask for the same report again.
    bool selection_just_changed = false;
    // The drive the shown report names, when it has records in the history.
    std::optional<DriveRecord> shown_drive;
    QList<BusyAction> busy_actions;
    int next_busy_id = 0;

    QLineEdit *pw_entry = nullptr;
    QListWidget *volumes_box = nullptr;
    QTextEdit *smart_box = nullptr;
    QMenu *smart_menu = nullptr;
    QLineEdit *unmount_entry = nullptr;
    QTextEdit *output_box = nullptr;
    QTextEdit *analysis_box = nullptr;
    QWidget *selftest_progress_area = nullptr; // one row per running self-test
    QPushButton *short_button = nullptr;
    QPushButton *long_button = nullptr;
    QPushButton *log_button = nullptr;
    QPushButton *unmount_button = nullptr;
    QAction *refresh_action = nullptr;
    QAction *save_report_action = nullptr;
    QAction *history_action = nullptr;
    QAction *forget_history_action = nullptr;
    QPointer<QWidget> history_window; // made by the Drive History module
    QLabel *status_line = nullptr;
};

} // namespace vellora
