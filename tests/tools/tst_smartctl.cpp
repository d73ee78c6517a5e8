/*
 * Checks which command lines the smartctl functions hand to sudo and what their callers get back.
 * Fake tools record the calls, and a table feeds one test body that runs an operation on a device
 * and compares that record. The sudo password and the remembered device types outlive a single
 * test, so cleanup() drops them after every test and table row. One test goes through the real
 * sudo instead and runs only as root.
 */
#include "tools/smartctl.h"

#include "support/fake_tools.h"
#include "tools/command_runner.h"
#include "tools/device_type_memory.h"
#include "tools/password_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <unistd.h>

using namespace vellora;

using SmartOperation = std::function<QString(const QString &dev)>;
// Lets a std::function travel through the test table: addColumn and QFETCH rely on the meta-type
// system, which must know the type.
Q_DECLARE_METATYPE(SmartOperation)

class TestSmartctl : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void arguments_reach_sudo_data();
    void arguments_reach_sudo();
    void c_locale_reaches_the_tool_through_real_sudo();
    void undecodable_answer_names_smartctl();
    void no_password_starts_nothing();
};

void TestSmartctl::cleanup()
{
    set_sudo_password(QString());
    forget_device_types();
}

void TestSmartctl::arguments_reach_sudo_data()
{
    QTest::addColumn<SmartOperation>("operation");
    QTest::addColumn<QString>("dev");
    QTest::addColumn<QStringList>("smartctl_args");

    const QString sda = QStringLiteral("/dev/sda");
    const QString nvme = QStringLiteral("/dev/nvme0n1");
    QTest::newRow("report") << SmartOperation(run_smartctl_bundle) << sda << QStringList{"-i", "-A", "-H", sda};
    QTest::newRow("NVMe report with capabilities")
        << SmartOperation(run_smartctl_bundle) << nvme << QStringList{"-i", "-A", "-H", "-c", nvme};
    // The name contains nvme but does not begin with /dev/nvme, and no -c is expected, unlike for
    // /dev/nvme0n1 in the row above.
    const QString by_id = QStringLiteral("/dev/disk/by-id/nvme-Samsung_SSD_980");
    QTest::newRow("report by another name")
        << SmartOperation(run_smartctl_bundle) << by_id << QStringList{"-i", "-A", "-H", by_id};
    // The lambda leaves out the test kind, so this row pins the default: short must be sent though
    // the caller never names it.
    QTest::newRow("short test by default") << SmartOperation([](const QString &dev) { return run_smart_selftest(dev); })
                                           << sda << QStringList{"-t", "short", sda};
    QTest::newRow("long test on NVMe") << SmartOperation([](const QString &dev) {
        return run_smart_selftest(dev, "long");
    }) << nvme << QStringList{"-t", "long", nvme};
    QTest::newRow("self-test log") << SmartOperation(fetch_selftest_log) << sda << QStringList{"-l", "selftest", sda};
    QTest::newRow("self-test progress") << SmartOperation(fetch_selftest_execution) << sda << QStringList{"-c", sda};
    QTest::newRow("self-test stop") << SmartOperation(stop_smart_selftest) << sda << QStringList{"-X", sda};

    // Blanks, quotes and $(x) would be split or expanded if a shell read the command again; the
    // path must arrive as one list element.
    const QString odd = QStringLiteral("/dev/disk/by-id/usb-Drive 'one' $(x)");
    QTest::newRow("device path stays one argument")
        << SmartOperation(fetch_selftest_log) << odd << QStringList{"-l", "selftest", odd};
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
    // Read plainly before: a test start needs no call to find the type.
    remember_device_type(dev, QString(), device_type_generation());

    // smartctl sets exit bits for drive conditions; its text still comes back.
    QCOMPARE(operation(dev), QStringLiteral("=== START OF READ SMART DATA SECTION ==="));
    QCOMPARE(tools.call_count("sudo"), 1);
    // env stands behind sudo so that the locale is set after sudo has reset the environment. For
    // the first row sudo gets -S env LC_ALL=C smartctl -i -A -H /dev/sda, and smartctl gets the
    // last four.
    QCOMPARE(tools.args("sudo", 1), QStringList({"-S", "env", "LC_ALL=C", "smartctl"}) + smartctl_args);
    QCOMPARE(tools.args("smartctl", 1), smartctl_args);
    QVERIFY(tools.env_of("smartctl", 1).split('\n').contains("LC_ALL=C"));
    QCOMPARE(tools.stdin_of_sudo(1), QByteArray("secret\n"));
}

// The real sudo, with its env_reset and secure_path, between the runner and a
// stand-in for smartctl named by its absolute path; a caller's other locale
// must not win.
void TestSmartctl::c_locale_reaches_the_tool_through_real_sudo()
{
    if (::geteuid() != 0)
        QSKIP("needs root, for whom the real sudo asks no password");
    QTemporaryDir dir;
    const QString tool = dir.filePath("smartctl");
    QFile script(tool);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"LC_ALL=$LC_ALL\" \"$@\"\n");
    // Closed before the run: Linux refuses to execute a file that is still open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    const bool had_locale = qEnvironmentVariableIsSet("LC_ALL");
    const QByteArray saved_locale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "de_DE.UTF-8");
    set_sudo_password("unused by root");

    // The answer is compared only after the locale is restored, because a failing QCOMPARE leaves
    // the function at once.
    const QString answer = run_root_task(c_locale_command(tool, {"-l", "selftest", "/dev/sda"}));
    if (!had_locale)
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", saved_locale);
    QCOMPARE(answer, QStringLiteral("LC_ALL=C\n-l\nselftest\n/dev/sda"));
}

void TestSmartctl::undecodable_answer_names_smartctl()
{
    test::FakeTools tools;
    // The bytes ff and fe occur in no valid UTF-8 text, so decoding must fail and end in a
    // CommandError.
    tools.answer("smartctl", "Device Model: \xff\xfe\n");
    set_sudo_password("secret");
    try {
        run_smartctl_bundle("/dev/sda");
        QFAIL("an undecodable answer was taken for text");
    } catch (const CommandError &e) {
        QVERIFY2(QByteArray(e.what()).contains("sudo smartctl"), e.what());
    }
}

void TestSmartctl::no_password_starts_nothing()
{
    // No password is set here. The fakes are in place so that a sudo started anyway would be
    // counted.
    test::FakeTools tools;
    const QString no_password = QString::fromUtf16(u"\u26A0 No sudo password set.");
    QCOMPARE(run_smartctl_bundle("/dev/sda"), no_password);
    QCOMPARE(run_smart_selftest("/dev/sda", "long"), no_password);
    QCOMPARE(fetch_selftest_log("/dev/sda"), no_password);
    QCOMPARE(tools.call_count("sudo"), 0);
}

QTEST_GUILESS_MAIN(TestSmartctl)
#include "tst_smartctl.moc"
