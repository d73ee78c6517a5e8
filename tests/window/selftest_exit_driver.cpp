// The real program path with a self-test waiting in the background: selects
// a volume, starts a long test and closes the window as soon as the test has
// started. The fake tools come from the environment the test prepares.
#include "tools/password_store.h"
#include "window/app_main.h"
#include "window/vellora_app.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    vellora::run_vellora(argc, argv, [](vellora::VelloraApp &app) {
        vellora::set_sudo_password(QStringLiteral("pw"));
        app.device_exists = [](const QString &) { return true; };
        const QString line = QStringLiteral("/dev/sdb1    [UUID:1111-2222  ]   1.8T total   900G free");
        {
            const QSignalBlocker quiet(app.volumes_box);
            app.volumes_box->clear();
            app.path_map.clear();
            app.volumes_box->addItem(line);
            app.path_map.insert(line, QStringLiteral("/mnt/b"));
            app.volumes_box->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        }
        app.start_smart_test(QStringLiteral("long"));

        // Once the start answer is in, the worker is in its wait.
        auto *watch = new QTimer(&app);
        QObject::connect(watch, &QTimer::timeout, &app, [&app, watch] {
            if (!app.output_box->toPlainText().contains(QLatin1String("Testing has begun")))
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
