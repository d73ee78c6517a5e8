#include "tools/smartctl.h"

#include "tools/password_store.h"
#include "support/fake_tools.h"

#include <QTest>

#include <functional>

using namespace vellora;

using SmartOperation = std::function<QString(const QString &dev)>;
Q_DECLARE_METATYPE(SmartOperation)

class TestSmartctl : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void arguments_reach_sudo_data();
    void arguments_reach_sudo();
    void no_password_starts_nothing();
};

void TestSmartctl::cleanup()
{
    set_sudo_password(QString());
}

void TestSmartctl::arguments_reach_sudo_data()
{
    QTest::addColumn<SmartOperation>("operation");
    QTest::addColumn<QString>("dev");
    QTest::addColumn<QStringList>("smartctl_args");

    const QString sda = QStringLiteral("/dev/sda");
    QTest::newRow("report") << SmartOperation(run_smartctl_bundle) << sda
                            << QStringList{"-i", "-A", "-H", sda};
    QTest::newRow("short test by default") << SmartOperation([](const QString &dev) { return run_smart_selftest(dev); })
                                           << sda << QStringList{"-t", "short", sda};
    QTest::newRow("long test") << SmartOperation([](const QString &dev) { return run_smart_selftest(dev, "long"); })
                               << sda << QStringList{"-t", "long", sda};
    QTest::newRow("self-test log") << SmartOperation(fetch_selftest_log) << sda
                                   << QStringList{"-l", "selftest", sda};

    const QString odd = QStringLiteral("/dev/disk/by-id/usb-Drive 'one' $(x)");
    QTest::newRow("device path stays one argument") << SmartOperation(fetch_selftest_log) << odd
                                                    << QStringList{"-l", "selftest", odd};
}

void TestSmartctl::arguments_reach_sudo()
{
    QFETCH(SmartOperation, operation);
    QFETCH(QString, dev);
    QFETCH(QStringList, smartctl_args);

    test::FakeTools tools;
    tools.accept_password("secret");
    tools.answer("smartctl", "=== START OF READ SMART DATA SECTION ===\n", {}, 4);
    set_sudo_password("secret");

    // smartctl sets exit bits for drive conditions; its text still comes back.
    QCOMPARE(operation(dev), QStringLiteral("=== START OF READ SMART DATA SECTION ==="));
    QCOMPARE(tools.call_count("sudo"), 1);
    QCOMPARE(tools.args("sudo", 1), QStringList({"-S", "smartctl"}) + smartctl_args);
    QCOMPARE(tools.args("smartctl", 1), smartctl_args);
    QCOMPARE(tools.stdin_of_sudo(1), QByteArray("secret\n"));
}

void TestSmartctl::no_password_starts_nothing()
{
    test::FakeTools tools;
    const QString no_password = QString::fromUtf16(u"\u26A0 No sudo password set.");
    QCOMPARE(run_smartctl_bundle("/dev/sda"), no_password);
    QCOMPARE(run_smart_selftest("/dev/sda", "long"), no_password);
    QCOMPARE(fetch_selftest_log("/dev/sda"), no_password);
    QCOMPARE(tools.call_count("sudo"), 0);
}

QTEST_GUILESS_MAIN(TestSmartctl)
#include "tst_smartctl.moc"
