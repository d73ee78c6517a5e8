#pragma once

#include "window/vellora_options.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QTextDocument;
class QWidget;

namespace vellora {

class PackColumn;
class ReportView;
class SelfTestProgressRow;
class SelfTestStop;
class StatusPanel;
struct SelfTestResult;
enum class SelfTestTool;

// Finds the drive behind the selected volume, in the background with
// control disabled, and hands it to found on the UI thread; tells the user
// when there is none. where names the lookup in failure messages.
using FindDrive =
    std::function<void(const char *where, QObject *control, const std::function<void(const QString &base)> &found)>;

// The self-tests: the buttons that start a short or long test and show the
// log, Clear Fields beside them, a progress row per running test with its
// Stop button, and the analysis view that collects the verdicts.
class SelfTestPanel : public QObject {
    Q_OBJECT

public:
    // window is the dialogs' parent; status runs the log's reading.
    // nvme_available says whether nvme-cli can be used (empty: whether it is
    // installed).
    SelfTestPanel(QWidget *window, StatusPanel &status, const SelfTestTiming &timing,
                  std::function<bool()> nvme_available, FindDrive find_drive);

    // Add the buttons' row with the progress rows' area under it, and the
    // analysis view, to column; each returns the widgets that take the
    // focus, in tab order.
    QList<QWidget *> place_buttons(PackColumn &column);
    QList<QWidget *> place_analysis_view(PackColumn &column);

    const QTextDocument *analysis_document() const;

public slots:
    // Clears the view and forgets the verdicts of every drive.
    void clear_analysis();
    // Shows the verdicts of base in the view.
    void show_drive(const QString &base);

signals:
    // Text for the output view: replacing its content, or after it.
    void output_replaced(const QString &text);
    void output_appended(const QString &text);
    // Clear Fields was pressed.
    void clear_requested();

private:
    void start_smart_test(const QString &test_type);
    void run_selftest_on(const QString &base, const QString &test_type);
    void view_selftest_log();
    void read_selftest_log(const QString &base);
    void stop_smart_test(const QString &base, SelfTestTool tool, const std::shared_ptr<SelfTestStop> &stop,
                         const QPointer<SelfTestProgressRow> &row);
    void update_analysis(const QString &base, const QString &kind, const SelfTestResult &result);
    void append_selftest_heading(const QString &base, const QString &kind);
    void show_selftest_not_started(const QString &base, const QString &kind, const QString &reason);
    SelfTestProgressRow *add_selftest_row(const QString &base, const QString &kind,
                                          const std::optional<QDateTime> &finish, SelfTestTool tool,
                                          const std::shared_ptr<SelfTestStop> &stop);
    // Adds text to base's verdicts, and to the view when they are shown;
    // in_pieces for text that may be long (a whole log).
    void append_for(const QString &base, const QString &text, const QString &style = QString(), bool in_pieces = false);
    bool nvme_usable() const;

    // A piece of a drive's verdicts, as it was added to the view.
    struct AnalysisPiece {
        QString text;
        QString style;
        bool in_pieces;
    };

    QWidget *window;
    StatusPanel &status;
    SelfTestTiming timing;
    std::function<bool()> nvme_available;
    FindDrive find_drive;
    QSet<QString> testing_drives; // drives with a test running
    QHash<QString, QList<AnalysisPiece>> drive_analysis;
    std::optional<QString> shown_drive;
    QPushButton *short_button = nullptr;
    QPushButton *long_button = nullptr;
    QPushButton *log_button = nullptr;
    QWidget *selftest_progress_area = nullptr; // one row per running self-test
    ReportView *analysis_box = nullptr;
};

} // namespace vellora
