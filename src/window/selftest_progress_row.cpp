#include "window/selftest_progress_row.h"

#include "window/styles.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace vellora {

QString selftest_drive_line(const QString &device, const QString &test_type)
{
    return device + QStringLiteral(" \u2013 ") + test_type + QStringLiteral(" test");
}

SelfTestProgressRow::SelfTestProgressRow(const QString &device, const QString &test_type,
                                         const std::optional<QDateTime> &finish, const std::function<void()> &on_stop,
                                         QWidget *parent)
    : QWidget(parent)
    , bar(new QProgressBar)
{
    setObjectName(QStringLiteral("selftest_progress_row"));
    auto *drive = new QLabel(selftest_drive_line(device, test_type));
    drive->setObjectName(QStringLiteral("selftest_drive_label"));
    drive->setTextFormat(Qt::PlainText);
    bar->setObjectName(QStringLiteral("selftest_progress_bar"));
    bar->setAccessibleName(QStringLiteral("Self-test progress"));
    bar->setStyleSheet(progress_style_sheet(QGuiApplication::palette()));
    bar->setRange(0, 0);
    auto *ends = new QLabel(finish ? QStringLiteral("about ") + finish->toLocalTime().toString(QStringLiteral("HH:mm"))
                                   : QString());
    ends->setObjectName(QStringLiteral("selftest_finish_label"));
    auto *stop = new QPushButton(QStringLiteral("Stop"));
    stop->setObjectName(QStringLiteral("selftest_stop_button"));
    connect(stop, &QPushButton::clicked, this, on_stop);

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
    bar->setValue(100 - *remaining_percent);
}

} // namespace vellora
