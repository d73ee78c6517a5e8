// Shows the real window, selects a volume, runs a long self-test, shows the
// drive report again and saves a picture of the window: the screenshots of the
// README and docs, on the default light palette or, with "dark", on a dark
// one as a dark desktop theme gives it. The system tools are the test fakes
// that screenshot.sh sets up.
#include "tools/password_store.h"
#include "window/drive_panel.h"
#include "window/vellora_app.h"
#include "window/volume_list.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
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

bool report_shown(const QTextEdit &smart_box, const QTextEdit &output_box)
{
    return smart_box.toPlainText().contains(QLatin1String("SUMMARY OF ANALYSIS"))
        && output_box.toPlainText().startsWith(QLatin1String("Drive info for"));
}

// Selects the volume and starts the steps; false when the window cannot be
// driven.
bool drive(VelloraApp &app, const QString &output, int volume_row)
{
    auto *pw_entry = app.findChild<QLineEdit *>(QStringLiteral("pw_entry"));
    auto *volumes_box = app.findChild<QListWidget *>(QStringLiteral("volumes_box"));
    auto *smart_box = app.findChild<QTextEdit *>(QStringLiteral("smart_box"));
    auto *output_box = app.findChild<QTextEdit *>(QStringLiteral("output_box"));
    auto *analysis_box = app.findChild<QTextEdit *>(QStringLiteral("analysis_box"));
    if (!pw_entry || !volumes_box || !smart_box || !output_box || !analysis_box) {
        std::fputs("screenshot: the window lacks a widget it drives\n", stderr);
        return false;
    }
    if (volume_row >= volumes_box->count()) {
        std::fputs("screenshot: the fake df listed too few volumes\n", stderr);
        return false;
    }
    pw_entry->setText(QStringLiteral("password"));
    set_sudo_password(QStringLiteral("password"));
    // Saving reads every drive; Save's own dialog is left out of the picture.
    app.findChild<vellora::DrivePanel *>(QStringLiteral("drive_panel"))->check_all();
    volumes_box->setCurrentRow(volume_row);
    volumes_box->setFocus();

    auto *timer = new QTimer(&app);
    auto step = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, &app, [&app, output, timer, step, smart_box, output_box, analysis_box] {
        switch (*step) {
        case 0: // the first report is in: run a long self-test
            if (!report_shown(*smart_box, *output_box))
                return;
            app.findChild<QPushButton *>(QStringLiteral("long_button"))->click();
            ++*step;
            return;
        case 1: // its verdict is in: show the report again in the output view
            if (!analysis_box->toPlainText().contains(QLatin1String("SELF-TEST LOG")))
                return;
            app.findChild<vellora::VolumeList *>(QStringLiteral("volume_list"))->on_volume_select();
            ++*step;
            return;
        default:
            if (!report_shown(*smart_box, *output_box))
                return;
            timer->stop();
            if (!app.grab().save(output))
                return fail("cannot write the picture");
            QApplication::quit();
        }
    });
    timer->start(STEP_CHECK_MS);
    QTimer::singleShot(GIVE_UP_MS, &app, [] { fail("the window did not show the report in time"); });
    return true;
}

// A dark desktop theme's palette, in the colours dark themes commonly use.
QPalette dark_palette()
{
    QPalette palette;
    const QColor text(0xe6, 0xe6, 0xe6);
    const QColor window(0x2d, 0x2d, 0x30);
    const QColor base(0x1e, 0x1e, 0x1e);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x40));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    palette.setColor(QPalette::Highlight, QColor(0x26, 0x4f, 0x78));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, QColor(0x50, 0x50, 0x55));
    palette.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x4a));
    palette.setColor(QPalette::Mid, QColor(0x5a, 0x5a, 0x60));
    palette.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    return palette;
}

} // namespace

int main(int argc, char **argv)
{
    const bool dark = argc == 4 && QByteArray(argv[3]) == "dark";
    if (argc != 3 && !dark) {
        std::fputs("usage: vellora_screenshot OUTPUT.png VOLUME_ROW [dark]\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const int volume_row = QString::fromLocal8Bit(argv[2]).toInt();
    int qt_argc = 1;
    QApplication qapp(qt_argc, argv);
    if (dark)
        QApplication::setPalette(dark_palette());
    VelloraOptions options;
    // The replayed drive has no device node on this machine, and the
    // self-test needs no real waiting.
    options.device_exists = [](const QString &) { return true; };
    options.selftest_timing =
        SelfTestTiming{std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
    VelloraApp app(options);
    app.show();
    if (!drive(app, output, volume_row))
        return 1;
    return qapp.exec();
}
