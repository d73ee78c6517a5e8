#pragma once

#include "readers/report_block.h"
#include "window/drive_report.h"

#include <QList>
#include <QObject>

class QAction;
class QMenu;
class QPoint;
class QTextDocument;
class QWidget;

namespace vellora {

class PackColumn;
class ReportView;

// The drive report's views: the SMART view (read-only for the keyboard, with
// its menu of Copy, Select All and Drive History…) and the output view.
class ReportViews : public QObject {
    Q_OBJECT

public:
    explicit ReportViews(QWidget *window);

    // Each adds its view, with its label and gaps, to column and returns the
    // widgets that take the focus, in tab order.
    QList<QWidget *> place_smart_view(PackColumn &column);
    QList<QWidget *> place_output_view(PackColumn &column);

    const QTextDocument *smart_document() const;
    // "Drive History…" of the SMART view's menu, for the Options menu too.
    QAction *history_entry() const;
    const QTextDocument *output_document() const;

public slots:
    // Replaces both views with one finished report: the summary block, then
    // the raw report in the SMART view, the details in the output view.
    void show_report(const QList<StyledLine> &block, const DriveReport &report);
    // Appends text to the output view, or replaces its content with text.
    void append_output(const QString &text);
    void replace_output(const QString &text);
    void clear();
    // Whether "Drive History…" has a drive to show.
    void set_history_available(bool available);
    // After Forget History: the shown report's history lines give way to one
    // line that says so.
    void show_history_forgotten();

signals:
    void history_requested();

private:
    void show_smart_menu(const QPoint &global_pos);
    void copy_smart_selection();
    void select_all_smart();

    ReportView *smart_box = nullptr;
    QMenu *smart_menu = nullptr;
    QAction *history_action = nullptr;
    ReportView *output_box = nullptr;
    // How many history lines the shown report's summary holds.
    qsizetype shown_history_lines = 0;
};

} // namespace vellora
