#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QProgressBar;
class QPushButton;

namespace vellora {

// One running self-test in the window: the drive and test type, how far the
// test is, when it should end, and a button that stops it.
class SelfTestProgressRow : public QWidget {
    Q_OBJECT

public:
    SelfTestProgressRow(const QString &device, const QString &test_type, const std::optional<QDateTime> &finish,
                        const std::function<void()> &on_stop, QWidget *parent = nullptr);

    // A busy bar until the drive reports the percent left.
    void show_remaining(std::optional<int> remaining_percent);

private:
    QProgressBar *bar;
};

// "/dev/sdb – long test": the line that names a self-test's drive.
QString selftest_drive_line(const QString &device, const QString &test_type);

} // namespace vellora
