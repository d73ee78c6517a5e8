// Runs the real window, selects a volume, runs a long self-test, shows the
// drive report again and saves a picture of the window: the screenshot of the
// README. The system tools are the test fakes that screenshot.sh sets up.
#include "tools/password_store.h"
#include "window/app_main.h"
#include "window/vellora_app.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace vellora;

namespace {

constexpr int STEP_CHECK_MS = 100;
constexpr int GIVE_UP_MS = 60000;

void fail(const char *why)
{
    std::fprintf(stderr, "screenshot: %s\n", why);
    QApplication::exit(1);
}

bool report_shown(const VelloraApp &app)
{
    return app.smart_box->toPlainText().contains(QLatin1String("SUMMARY OF ANALYSIS"))
        && app.output_box->toPlainText().startsWith(QLatin1String("Drive info for"));
}

void drive(VelloraApp &app, const QString &output, int volume_row)
{
    // The replayed drive has no device node on this machine, and the
    // self-test needs no real waiting.
    app.device_exists = [](const QString &) { return true; };
    app.selftest_timing = SelfTestTiming{std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                                         std::chrono::milliseconds(0)};
    app.pw_entry->setText(QStringLiteral("password"));
    set_sudo_password(QStringLiteral("password"));
    if (volume_row >= app.volumes_box->count())
        return fail("the fake df listed too few volumes");
    app.volumes_box->setCurrentRow(volume_row);
    app.volumes_box->setFocus();

    auto *timer = new QTimer(&app);
    auto step = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, &app, [&app, output, timer, step] {
        switch (*step) {
        case 0: // the first report is in: run a long self-test
            if (!report_shown(app))
                return;
            app.start_smart_test(QStringLiteral("long"));
            ++*step;
            return;
        case 1: // its verdict is in: show the report again in the output view
            if (!app.analysis_box->toPlainText().contains(QLatin1String("SELF-TEST LOG")))
                return;
            app.on_volume_select();
            ++*step;
            return;
        default:
            if (!report_shown(app))
                return;
            timer->stop();
            if (!app.grab().save(output))
                return fail("cannot write the picture");
            QApplication::quit();
        }
    });
    timer->start(STEP_CHECK_MS);
    QTimer::singleShot(GIVE_UP_MS, &app, [] { fail("the window did not show the report in time"); });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: vellora_screenshot OUTPUT.png VOLUME_ROW\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const int volume_row = QString::fromLocal8Bit(argv[2]).toInt();
    run_vellora(1, argv, [&](VelloraApp &app) { drive(app, output, volume_row); });
}
