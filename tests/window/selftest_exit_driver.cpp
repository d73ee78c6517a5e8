// The real program path with a self-test waiting in the background: selects
// the one volume, starts a long test and closes the window as soon as the
// test has started. The fake tools, and the volume they list, come from the
// environment the test prepares.
#include "tools/password_store.h"
#include "window/app_main.h"
#include "window/vellora_app.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

namespace {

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
        auto *output_box = app.findChild<QTextEdit *>(QStringLiteral("output_box"));
        if (!volumes_box || !output_box || volumes_box->count() != 1)
            return give_up("the fake volume is not listed");
        {
            const QSignalBlocker quiet(volumes_box);
            volumes_box->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        }
        app.findChild<QPushButton *>(QStringLiteral("long_button"))->click();

        // Once the start answer is in, the worker is in its wait.
        auto *watch = new QTimer(&app);
        QObject::connect(watch, &QTimer::timeout, &app, [&app, output_box, watch] {
            if (!output_box->toPlainText().contains(QLatin1String("Testing has begun")))
                return;
            watch->stop();
            std::puts("closing");
            std::fflush(stdout);
            app.close();
        });
        watch->start(10);
        QTimer::singleShot(30000, &app, [] {
            std::puts("the self-test never started");
            QCoreApplication::exit(3);
        });
    });
}
