#include "window/status_panel.h"

#include "widgets/guard.h"
#include "window/pack_column.h"
#include "window/posting.h"

#include <QAction>
#include <QLabel>

#include <algorithm>
#include <thread>

namespace vellora {

namespace {

void set_enabled(QObject *control, bool enabled)
{
    if (auto *widget = qobject_cast<QWidget *>(control))
        widget->setEnabled(enabled);
    else if (auto *action = qobject_cast<QAction *>(control))
        action->setEnabled(enabled);
}

} // namespace

StatusPanel::StatusPanel(QWidget *window)
    : QObject(window)
    , window(window)
{
    setObjectName(QStringLiteral("status_panel"));
    // What a background action is doing; empty, but as high, when none runs.
    status_line = new QLabel;
    status_line->setTextFormat(Qt::PlainText);
    status_line->setObjectName(QStringLiteral("status_line"));
    status_line->setFixedHeight(status_line->fontMetrics().height());
}

void StatusPanel::place(PackColumn &column)
{
    column.add_fixed(status_line);
}

void StatusPanel::run_in_background(const char *where, QObject *control, const QString &status,
                                    std::function<UiStep(const StatusSay &)> work)
{
    const int id = begin_busy(control, status);
    const QPointer<StatusPanel> self(this);
    const StatusSay say = [self, id](const QString &text) {
        post_to(self, [id, text](StatusPanel &panel) { panel.set_status(id, text); });
    };
    // Never joined: a closing window abandons the worker, whose posts then
    // find the QPointer empty. The panels live and die with the window, so
    // the step may use any of them while this one exists.
    std::thread([where, self, id, say, work = std::move(work)] {
        UiStep step;
        run_guarded(where, [&] { step = work(say); });
        // Also after a failure: the window must not stay busy.
        post_to(self, [id, step](StatusPanel &panel) {
            panel.end_busy(id);
            if (step)
                step();
        });
    }).detach();
}

bool StatusPanel::is_busy(const QObject *control) const
{
    return std::any_of(busy_actions.cbegin(), busy_actions.cend(),
                       [control](const BusyAction &busy) { return busy.control == control; });
}

int StatusPanel::begin_busy(QObject *control, const QString &status)
{
    const int id = ++next_busy_id;
    busy_actions.append({id, QPointer<QObject>(control), status});
    set_enabled(control, false);
    show_busy_state();
    return id;
}

void StatusPanel::set_status(int id, const QString &status)
{
    for (BusyAction &action : busy_actions) {
        if (action.id == id)
            action.status = status;
    }
    show_busy_state();
}

void StatusPanel::end_busy(int id)
{
    for (qsizetype i = 0; i < busy_actions.size(); ++i) {
        if (busy_actions[i].id != id)
            continue;
        set_enabled(busy_actions[i].control, true);
        busy_actions.removeAt(i);
        break;
    }
    show_busy_state();
}

void StatusPanel::tell(const QString &text)
{
    if (busy_actions.isEmpty())
        status_line->setText(text);
}

// The newest running action speaks; the pointer stays busy while any runs.
void StatusPanel::show_busy_state()
{
    if (busy_actions.isEmpty()) {
        status_line->clear();
        window->unsetCursor();
        return;
    }
    status_line->setText(busy_actions.last().status);
    window->setCursor(Qt::WaitCursor);
}

} // namespace vellora
