#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vellora {

// One running self-test in the window: the drive and test, how far the
// test is, when it should end, and a button that stops it.
class SelfTestProgressRow : public QWidget {
    Q_OBJECT

public:
    // kind is the test the drive runs ("short", "long"), empty when it does
    // not say.
    SelfTestProgressRow(const QString &device, const QString &kind, const std::optional<QDateTime> &finish,
                        QWidget *parent = nullptr);

    // A busy bar until the drive reports the percent left.
    void show_remaining(std::optional<int> remaining_percent);
    void show_finish(const QDateTime &finish);
    // Stop is disabled once pressed, until a refusal enables it again.
    void enable_stop();

signals:
    void stop_pressed();

private:
    QProgressBar *bar;
    QLabel *ends;
    QPushButton *stop;
};

// "/dev/sdb – long test", or "/dev/sdb – self-test" when kind is empty:
// the line that names a self-test's drive.
QString selftest_drive_line(const QString &device, const QString &kind);

// "about 12:55" today, "about 12:55 tomorrow", "about Wed 12:55" later, the
// weekday in locale's words.
QString selftest_finish_text(const QDateTime &finish, const QDateTime &now, const QLocale &locale = QLocale());

} // namespace vellora
