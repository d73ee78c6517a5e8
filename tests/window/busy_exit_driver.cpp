// The real program path with many workers waiting: ten drive reports held by
// a hung smartctl and two self-tests in their wait, then the window closes.
// The fake tools, and the ten volumes they list, come from the environment
// the test prepares; the fakes mark in $FAKE_DIR when they have reached their
// wait.
#include "tools/password_store.h"
#include "window/app_main.h"
#include "window/vellora_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int REPORTS = 10;
constexpr int SELFTESTS = 2;

int markers(const QString &pattern)
{
    return int(QDir(qEnvironmentVariable("FAKE_DIR")).entryList({pattern}, QDir::Files).size());
}

// Ends the event loop with status 3 once it runs.
void give_up(const char *why)
{
    std::puts(why);
    std::fflush(stdout);
    QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
}

} // namespace

int main(int argc, char **argv)
{
    vellora::run_vellora(argc, argv, [](vellora::VelloraApp &app) {
        vellora::set_sudo_password(QStringLiteral("pw"));
        auto *volumes_box = app.findChild<QListWidget *>(QStringLiteral("volumes_box"));
        if (!volumes_box || volumes_box->count() != REPORTS)
            return give_up("the fake volumes are not listed");
        for (int n = 0; n < REPORTS; ++n)
            volumes_box->setCurrentRow(n);
        // The button is off while its drive lookup runs: each test is
        // started once the button is back, on a drive of its own (a drive
        // runs one test at a time).
        auto *long_button = app.findChild<QPushButton *>(QStringLiteral("long_button"));
        const auto started = std::make_shared<int>(0);
        auto *watch = new QTimer(&app);
        QObject::connect(watch, &QTimer::timeout, &app, [&app, watch, volumes_box, long_button, started] {
            if (*started < SELFTESTS && long_button->isEnabled()) {
                volumes_box->setCurrentRow(REPORTS - 1 - *started);
                long_button->click();
                ++*started;
            }
            if (markers(QStringLiteral("report-waits.*")) < REPORTS
                || markers(QStringLiteral("test-begun.*")) < SELFTESTS)
                return;
            watch->stop();
            std::puts("closing");
            std::fflush(stdout);
            app.close();
        });
        watch->start(10);
        QTimer::singleShot(60000, &app, [] {
            std::puts("the workers never reached their wait");
            QCoreApplication::exit(3);
        });
    });
}
