#include "window/vellora_app.h"

#include "tools/password_store.h"
#include "message_box_catcher.h"
#include "support/fake_tools.h"
#include "unstartable_sudo.h"
#include "window_access.h"

#include <QLineEdit>
#include <QTest>

namespace vellora {

namespace {

const QString NO_PASSWORD = QStringLiteral("\u26A0 No sudo password set.");
const QString REFUSED = QStringLiteral("Sorry, try again.\nsudo: 1 incorrect password attempt");
const QByteArray UNMOUNTED = "echo 'Unmounted /dev/sdb.'\n";
const QByteArray SILENT_SUCCESS = "exit 0\n";
const QString POWER_OFF_REFUSED = QStringLiteral(
    "Error powering off drive: Error sending ATA command STANDBY IMMEDIATE to '/dev/sdb': Operation not permitted");

QByteArray fail_with(const QString &message)
{
    return "cat >&2 <<'END'\n" + message.toUtf8() + "\nEND\nexit 1\n";
}

} // namespace

class TestPowerOff : public QObject {
    Q_OBJECT

private slots:
    void unmounts_and_powers_off_data();
    void unmounts_and_powers_off();
    void unstartable_sudo_shows_the_failure();
};

void TestPowerOff::unmounts_and_powers_off_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("unmount_answer");   // sh script of udisksctl unmount
    QTest::addColumn<QByteArray>("power_off_answer"); // sh script of udisksctl power-off
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sudo_calls");

    const int information = QMessageBox::Information;
    const int critical = QMessageBox::Critical;
    const QString done = QStringLiteral("Drive /dev/sdb unmounted and powered off.\n\n");
    const QString failed = QStringLiteral("Failed to unmount/power-off /dev/sdb\n\n");
    const QString not_mounted = QStringLiteral(
        "Error unmounting /dev/sdb: GDBus.Error:org.freedesktop.UDisks2.Error.NotMounted: "
        "Device `/dev/sdb' is not mounted");

    QTest::newRow("both steps succeed, entry trimmed")
        << " /dev/sdb \t" << "pw" << UNMOUNTED << SILENT_SUCCESS << information << "Drive Unmounted"
        << done + "Unmounted /dev/sdb.\n(no output)" << 2;
    QTest::newRow("nothing to unmount, power-off succeeds")
        << "/dev/sdb" << "pw" << fail_with(not_mounted) << SILENT_SUCCESS << information << "Drive Unmounted"
        << done + not_mounted + "\n(no output)" << 2;
    QTest::newRow("power-off fails")
        << "/dev/sdb" << "pw" << UNMOUNTED << fail_with(POWER_OFF_REFUSED) << critical << "Error"
        << failed + "Unmounted /dev/sdb.\n" + POWER_OFF_REFUSED << 2;
    QTest::newRow("power-off killed by a signal")
        << "/dev/sdb" << "pw" << UNMOUNTED << QByteArray("kill -KILL $$\n") << critical << "Error"
        << failed + "Unmounted /dev/sdb.\nRoot task failed with code -9" << 2;
    QTest::newRow("no password")
        << "/dev/sdb" << "" << UNMOUNTED << SILENT_SUCCESS << critical << "Error"
        << failed + NO_PASSWORD + '\n' + NO_PASSWORD << 0;
    QTest::newRow("wrong password")
        << "/dev/sdb" << "wrong" << UNMOUNTED << SILENT_SUCCESS << critical << "Error"
        << failed + REFUSED + '\n' + REFUSED << 2;
    // The entry's pre-filled example is a device path too; udisksctl rejects it.
    const QString no_object = QStringLiteral("Error looking up object for device /dev/sdX");
    QTest::newRow("untouched example entry")
        << "/dev/sdX" << "pw" << fail_with(no_object) << fail_with(no_object) << critical << "Error"
        << "Failed to unmount/power-off /dev/sdX\n\n" + no_object + '\n' + no_object << 2;

    const QString no_device = QStringLiteral("Please enter a valid device path like /dev/sdX");
    for (const QString &entry : {QStringLiteral("sdb"), QStringLiteral("/dev"), QStringLiteral("  "),
                                 QStringLiteral("dev/sdb"), QStringLiteral("~/dev/sdb")}) {
        QTest::addRow("no device: \"%s\"", qPrintable(entry))
            << entry << "pw" << UNMOUNTED << SILENT_SUCCESS << critical << "No Device" << no_device << 0;
    }
}

void TestPowerOff::unmounts_and_powers_off()
{
    QFETCH(QString, entry);
    QFETCH(QString, password);
    QFETCH(QByteArray, unmount_answer);
    QFETCH(QByteArray, power_off_answer);
    QFETCH(int, sudo_calls);

    test::FakeTools tools;
    tools.accept_password(QStringLiteral("pw"));
    tools.script(QStringLiteral("udisksctl"), unmount_answer, 1);
    tools.script(QStringLiteral("udisksctl"), power_off_answer, 2);
    set_sudo_password(password);
    VelloraApp app;
    test::widget<QLineEdit>(app, QStringLiteral("unmount_entry"))->setText(entry);

    test::MessageBoxCatcher dialog;
    app.unmount_drive();

    QCOMPARE(dialog.seen, 1);
    QTEST(int(dialog.icon), "icon");
    QTEST(dialog.title, "title");
    QTEST(dialog.text, "text");
    QCOMPARE(tools.call_count(QStringLiteral("sudo")), sudo_calls);
    const QString dev = entry.trimmed();
    for (int call = 1; call <= sudo_calls; ++call) {
        const QString step = call == 1 ? QStringLiteral("unmount") : QStringLiteral("power-off");
        QCOMPARE(tools.args(QStringLiteral("sudo"), call),
                 (QStringList{QStringLiteral("-S"), QStringLiteral("udisksctl"), step, QStringLiteral("-b"), dev}));
    }
}

void TestPowerOff::unstartable_sudo_shows_the_failure()
{
    test::FakeTools tools;
    set_sudo_password(QStringLiteral("pw"));
    VelloraApp app;
    test::widget<QLineEdit>(app, QStringLiteral("unmount_entry"))->setText(QStringLiteral("/dev/sdb"));
    const test::UnstartableSudo no_sudo;

    test::MessageBoxCatcher dialog;
    app.unmount_drive();

    QCOMPARE(dialog.seen, 1);
    QCOMPARE(dialog.icon, QMessageBox::Critical);
    QCOMPARE(dialog.title, QStringLiteral("Error"));
    const QString failed = QStringLiteral("Failed to unmount/power-off /dev/sdb\n\n");
    QVERIFY2(dialog.text.startsWith(failed), qPrintable(dialog.text));
    // The rest is the runner's description of why sudo did not start.
    QVERIFY2(dialog.text.mid(failed.size()).contains(QLatin1String("sudo")), qPrintable(dialog.text));
    QCOMPARE(tools.call_count(QStringLiteral("udisksctl")), 0);
}

} // namespace vellora

QTEST_MAIN(vellora::TestPowerOff)
#include "tst_power_off.moc"
