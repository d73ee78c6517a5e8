// A burst of selections against a slow drive: every worker runs to its end,
// every report shown stays with its own device, the newest selection's report
// is the one left, and the window keeps serving events.
#include "support/fake_tools.h"
#include "tools/password_store.h"
#include "window/vellora_app.h"
#include "window_access.h"

#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using vellora::VelloraApp;
using vellora::test::FakeTools;
using vellora::test::FakeVolume;
using vellora::test::widget;

namespace {

constexpr int SELECTIONS = 50;

// /mnt/vN is mounted from /dev/fakeN, a whole disk.
const QByteArray FINDMNT_SCRIPT = "for t; do :; done\necho \"/dev/fake${t#/mnt/v}\"\n";
// The drive table names the drive asked about; a whole disk has no parent.
const QByteArray LSBLK_SCRIPT = "[ \"$1\" = -o ] || exit 0\n"
                                "for dev; do :; done\n"
                                "printf 'NAME SIZE\\n%s 1G\\n' \"${dev#/dev/}\"\n";
// Up to a second per report, in an order unlike the order of the selections.
const QByteArray SMARTCTL_SCRIPT = "for dev; do :; done\n"
                                   "n=${dev#/dev/fake}\n"
                                   "sleep \"0.$(( (n * 7) % 10 ))\"\n"
                                   "echo \"Device: $dev\"\n"
                                   "echo 'SMART overall-health self-assessment test result: PASSED'\n"
                                   ": > \"$FAKE_DIR/done.$n\"\n";

} // namespace

class TestStress : public QObject {
    Q_OBJECT

private slots:
    void burst_of_selections_each_report_names_its_device();
};

void TestStress::burst_of_selections_each_report_names_its_device()
{
    FakeTools tools;
    tools.script(QStringLiteral("findmnt"), FINDMNT_SCRIPT);
    tools.script(QStringLiteral("lsblk"), LSBLK_SCRIPT);
    tools.script(QStringLiteral("smartctl"), SMARTCTL_SCRIPT);
    vellora::set_sudo_password(QStringLiteral("pw"));

    vellora::VelloraOptions options;
    options.device_exists = [](const QString &) { return true; };
    // Every fake call takes one lock: on a loaded machine fifty workers' queries
    // queue behind it well past the usual limits.
    options.run_limits.query = std::chrono::seconds(90);
    options.run_limits.root_task = std::chrono::seconds(120);
    VelloraApp app(options);
    auto *volumes_box = widget<QListWidget>(app, QStringLiteral("volumes_box"));
    auto *smart_box = widget<QTextEdit>(app, QStringLiteral("smart_box"));
    auto *output_box = widget<QTextEdit>(app, QStringLiteral("output_box"));
    QList<FakeVolume> volumes;
    for (int n = 0; n < SELECTIONS; ++n)
        volumes.append({QStringLiteral("/dev/fake%1").arg(n), QStringLiteral("/mnt/v%1").arg(n), {}});
    vellora::test::fill_volumes(tools, app, volumes);
    app.show();

    // Every finished report as the output view showed it, in the order shown.
    QStringList reports;
    connect(output_box, &QTextEdit::textChanged, this, [&] {
        const QString text = output_box->toPlainText();
        if (text.startsWith(QLatin1String("Drive info for ")) && text.endsWith(QLatin1String("\n\n"))
            && (reports.isEmpty() || reports.last() != text))
            reports << text;
    });

    QElapsedTimer since_tick;
    qint64 longest_gap = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { longest_gap = qMax(longest_gap, since_tick.restart()); });
    since_tick.start();
    ticker.start(10);

    // Clicks a few milliseconds apart, each on the next line.
    int clicked = 0;
    QTimer clicker;
    connect(&clicker, &QTimer::timeout, this, [&] {
        volumes_box->setCurrentRow(clicked++);
        if (clicked == SELECTIONS)
            clicker.stop();
    });
    clicker.start(5);

    const auto all_done = [&] {
        for (int n = 0; n < SELECTIONS; ++n) {
            if (!QFile::exists(tools.dir() + QStringLiteral("/done.%1").arg(n)))
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(all_done(), 180000);
    const QString newest = QStringLiteral("Drive info for /dev/fake%1:\n").arg(SELECTIONS - 1);
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty() && reports.last().startsWith(newest), 60000);
    // Every post of the finished workers has arrived by now; none may replace it.
    QTest::qWait(300);
    ticker.stop();
    QCOMPARE(tools.call_count(QStringLiteral("smartctl")), SELECTIONS);

    static const QRegularExpression DEVICE(QStringLiteral("^Drive info for /dev/fake(\\d+):\n"));
    QSet<int> devices;
    for (const QString &report : reports) {
        const QRegularExpressionMatch m = DEVICE.match(report);
        QVERIFY2(m.hasMatch(), qPrintable(report));
        const QString name = QStringLiteral("fake") + m.captured(1);
        QVERIFY2(report.contains(QStringLiteral("--- lsblk ---\nNAME SIZE\n%1 1G\n").arg(name)), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Device: /dev/%1\n").arg(name)), qPrintable(report));
        devices.insert(m.captured(1).toInt());
    }
    // Older reports show only if they arrived before a newer selection.
    QCOMPARE(devices.size(), reports.size());

    // The newest selection's report is the one left, in both views.
    QCOMPARE(output_box->toPlainText(), reports.last());
    const QString last_device = DEVICE.match(reports.last()).captured(1);
    QVERIFY2(smart_box->toPlainText().endsWith(
                 QStringLiteral("Device: /dev/fake%1\nSMART overall-health self-assessment test result: PASSED\n")
                     .arg(last_device)),
             qPrintable(smart_box->toPlainText()));
    QVERIFY2(longest_gap < 2000, qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(longest_gap)));
    qInfo("longest pause of the event loop: %lld ms", longest_gap);
    vellora::set_sudo_password(QString());
}

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
