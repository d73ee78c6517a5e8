/*
 * Runs work on a detached thread while the window shows that it is busy. Each run has an id and an
 * entry in busy_actions, from which the status line and the pointer are set. The worker reaches
 * the window only through post_to: for status texts while it runs, then once to end the busy state
 * and apply the step that work returned.
 */
#include "window/vellora_app.h"

#include "window/guard.h"

#include <QAction>
#include <QLabel>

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

void VelloraApp::run_in_background(const char *where, QObject *control, const QString &status,
                                   std::function<UiStep(const StatusSay &)> work)
{
    const int id = begin_busy(control, status);
    const QPointer<VelloraApp> self(this);
    const StatusSay say = [self, id](const QString &text) {
        post_to(self, [id, text](VelloraApp &app) { app.set_status(id, text); });
    };
    // Never joined: a closing window abandons the worker, whose posts then
    // find the QPointer empty.
    std::thread([where, self, id, say, work = std::move(work)] {
        // Stays empty when work throws, so the window then only ends the busy state.
        UiStep step;
        run_guarded(where, [&] { step = work(say); });
        // Also after a failure: the window must not stay busy.
        post_to(self, [id, step](VelloraApp &app) {
            // Comes before step: if step starts new work on the same control, ending this run
            // afterwards would enable the control during that work.
            app.end_busy(id);
            if (step)
                step(app);
        });
    }).detach();
}

int VelloraApp::begin_busy(QObject *control, const QString &status)
{
    const int id = ++next_busy_id;
    // The control may be destroyed while the work runs; the QPointer is then null and set_enabled
    // does nothing.
    busy_actions.append({id, QPointer<QObject>(control), status});
    set_enabled(control, false);
    show_busy_state();
    return id;
}

void VelloraApp::set_status(int id, const QString &status)
{
    for (BusyAction &action : busy_actions) {
        if (action.id == id)
            action.status = status;
    }
    show_busy_state();
}

void VelloraApp::end_busy(int id)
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

// The newest running action speaks; the pointer stays busy while any runs.
void VelloraApp::show_busy_state()
{
    if (busy_actions.isEmpty()) {
        status_line->clear();
        unsetCursor();
        return;
    }
    status_line->setText(busy_actions.last().status);
    setCursor(Qt::WaitCursor);
}

} // namespace vellora
