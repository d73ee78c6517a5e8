// The running window names itself the way its launcher does, so task bars and
// Wayland compositors group the two and show the launcher's icon.
#include "packaging_support.h"
#include "support/fake_tools.h"
#include "window/app_identity.h"
#include "window/vellora_app.h"

#include <QGuiApplication>
#include <QtTest>

using namespace vellora;
using namespace vellora::test;

class TestAppIdentity : public QObject {
    Q_OBJECT

private slots:
    void window_matches_its_launcher()
    {
        FakeTools fakes;
        fakes.answer("df", "Filesystem Type Size Used Avail Use% Mounted on\n");
        VelloraApp app;
        app.show();

        const QHash<QString, QString> entry =
            desktop_entry_keys(QStringLiteral(PACKAGING_DIR "/") + QLatin1String(APP_ID) + ".desktop");
        // Wayland's app_id: the desktop file name without ".desktop".
        QCOMPARE(QGuiApplication::desktopFileName(), QLatin1String(APP_ID));
        // X11's WM_CLASS class is the application name; the launcher expects it.
        QCOMPARE(QCoreApplication::applicationName(), entry.value("StartupWMClass"));
        QVERIFY(!app.windowIcon().isNull());
        QVERIFY(app.windowIcon().availableSizes().contains(QSize(48, 48)));
    }
};

QTEST_MAIN(TestAppIdentity)
#include "tst_app_identity.moc"
