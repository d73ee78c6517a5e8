/*
 * Builds one line of widgets for a running self-test and the two texts it shows. The row keeps no
 * test state: its owner pushes progress and a new finish time in, and a press on Stop goes out as
 * a signal. After that press the button stays disabled until the owner calls enable_stop.
 */
#include "window/selftest_progress_row.h"

#include "window/styles.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace vellora {

QString selftest_drive_line(const QString &device, const QString &kind)
{
    return device + QStringLiteral(" \u2013 ")
        + (kind.isEmpty() ? QStringLiteral("self-test") : kind + QStringLiteral(" test"));
}

QString selftest_finish_text(const QDateTime &finish, const QDateTime &now, const QLocale &locale)
{
    const QDateTime at = finish.toLocalTime();
    const QString time = at.toString(QStringLiteral("HH:mm"));
    // Calendar days in local time, not spans of 24 hours: seen on Monday at 23:50, a finish on
    // Tuesday at 00:10 counts as 1 and reads "about 00:10 tomorrow". A finish that has already
    // passed gives zero or less and shows the time alone.
    const qint64 days = now.toLocalTime().date().daysTo(at.date());
    if (days <= 0)
        return QStringLiteral("about ") + time;
    if (days == 1)
        return QStringLiteral("about ") + time + QStringLiteral(" tomorrow");
    return QStringLiteral("about ") + locale.dayName(at.date().dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ')
        + time;
}

SelfTestProgressRow::SelfTestProgressRow(const QString &device, const QString &kind,
                                         const std::optional<QDateTime> &finish, QWidget *parent)
    : QWidget(parent)
    , bar(new QProgressBar)
    , ends(new QLabel)
    , stop(new QPushButton(QStringLiteral("Stop")))
{
    setObjectName(QStringLiteral("selftest_progress_row"));
    auto *drive = new QLabel(selftest_drive_line(device, kind));
    drive->setObjectName(QStringLiteral("selftest_drive_label"));
    drive->setTextFormat(Qt::PlainText);
    bar->setObjectName(QStringLiteral("selftest_progress_bar"));
    bar->setAccessibleName(QStringLiteral("Self-test progress"));
    bar->setStyleSheet(progress_style_sheet(QGuiApplication::palette()));
    // An empty range makes QProgressBar show its busy animation.
    bar->setRange(0, 0);
    ends->setObjectName(QStringLiteral("selftest_finish_label"));
    // Without a finish time the label stays empty until show_finish is called.
    if (finish)
        show_finish(*finish);
    stop->setObjectName(QStringLiteral("selftest_stop_button"));
    // One stop request at a time: the drive answers before the next.
    connect(stop, &QPushButton::clicked, this, [this] {
        // Disabled before the signal, so a slot that enables Stop again at once is not overruled.
        stop->setEnabled(false);
        emit stop_pressed();
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(drive);
    row->addWidget(bar, 1);
    row->addWidget(ends);
    row->addWidget(stop);
}

void SelfTestProgressRow::show_remaining(std::optional<int> remaining_percent)
{
    if (!remaining_percent) {
        bar->setRange(0, 0);
        return;
    }
    bar->setRange(0, 100);
    // The bar counts what is done: 30 percent left shows as 70.
    bar->setValue(100 - *remaining_percent);
}

void SelfTestProgressRow::show_finish(const QDateTime &finish)
{
    ends->setText(selftest_finish_text(finish, QDateTime::currentDateTime()));
}

void SelfTestProgressRow::enable_stop()
{
    stop->setEnabled(true);
}

} // namespace vellora
