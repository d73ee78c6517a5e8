#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace vellora {

class PackColumn;

// A step for the UI thread, handed back by a worker.
using UiStep = std::function<void()>;
// Puts a worker's current doing into the status line.
using StatusSay = std::function<void(const QString &)>;

// The status line under the views and the busy state of the window: which
// actions run in the background, what the newest of them is doing, and the
// busy pointer while any runs.
class StatusPanel : public QObject {
    Q_OBJECT

public:
    // window gets the busy pointer.
    explicit StatusPanel(QWidget *window);

    // Adds the status line at the end of column.
    void place(PackColumn &column);

    // Runs work on a detached thread. Meanwhile control is disabled, the
    // pointer is busy and the status line shows status (or what work says
    // later); then, on the UI thread, all that ends and the step work
    // returned runs, unless the window is gone. where names the work in
    // failure messages.
    void run_in_background(const char *where, QObject *control, const QString &status,
                           std::function<UiStep(const StatusSay &)> work);

    // Puts a message in the status line until a background action speaks.
    void tell(const QString &text);

    // Whether a background action of control runs.
    bool is_busy(const QObject *control) const;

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

    QWidget *window;
    QList<BusyAction> busy_actions;
    int next_busy_id = 0;
    QLabel *status_line = nullptr;
};

} // namespace vellora
