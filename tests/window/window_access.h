#pragma once

#include "support/fake_tools.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTextEdit;

namespace vellora {
class ReportView;
class VelloraApp;
} // namespace vellora

namespace vellora::test {

// Records why a test cannot go on and leaves the test function by an
// exception, which QtTest reports as a failure.
[[noreturn]] void fail_window_access(const QString &why);

// The window's widget of type T named name (widgets carry their member names
// as object names). Fails the test when there is none.
template <typename T> T *widget(const QWidget &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found) {
        fail_window_access(QStringLiteral("the window has no %1 named \"%2\"")
                               .arg(QLatin1String(T::staticMetaObject.className()), name));
    }
    return found;
}

// Clicks the window's button named name, as a user would. Fails the test
// when there is none or it is disabled (a click on it would do nothing).
void press(const QWidget &window, const QString &name);

// view as the window's text view that appends in named styles. Fails the
// test when it is not one.
ReportView *report_view(QTextEdit *view);

// One mounted volume as df and blkid describe it.
struct FakeVolume {
    QString device;
    QString mount_point;
    QString uuid; // empty: blkid prints nothing, and the list shows "root"
    QString size = QStringLiteral("100G");
    QString avail = QStringLiteral("90G");
};

// Makes the fake `df -hT` list volumes as ext4 rows, in their order, and the
// fake blkid answer each device's UUID. A window built afterwards lists them.
void fake_volumes(FakeTools &tools, const QList<FakeVolume> &volumes);

// fake_volumes, then lists the volumes at once with the list's signals blocked, so
// that no drive report starts. Returns the list lines, one per volume in
// order; fails the test when the list shows anything else.
QStringList fill_volumes(FakeTools &tools, VelloraApp &app, const QList<FakeVolume> &volumes);

// The lines of the volume list, top to bottom.
QStringList shown_lines(const VelloraApp &app);

// The mount point app keeps for a list line, shown or not; empty when it
// keeps none. Asks the window to look the line's drive up with fake tools of
// its own, so no worker may be running tools meanwhile. The list's selection
// is left as it was.
QString mount_point_of(VelloraApp &app, const QString &line);

} // namespace vellora::test
