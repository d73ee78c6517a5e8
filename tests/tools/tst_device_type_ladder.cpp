// The device type ladder against a fake smartctl that answers by its -d
// argument, with the texts smartctl 7.3 prints for USB bridges.
#include "readers/report_block.h"
#include "support/fake_tools.h"
#include "tools/device_type_memory.h"
#include "tools/password_store.h"
#include "tools/smartctl.h"

#include <QTest>

#include <functional>

using namespace vellora;

using Answers = QMap<QString, QString>; // -d type ("" for none) -> what smartctl prints
using Calls = QList<QStringList>;
using FirstCall = std::function<QString(const QString &dev)>;
// Lets the std::function type be a column of a test table. The other two aliases need no such
// line, because Qt registers its own containers of known types by itself.
Q_DECLARE_METATYPE(FirstCall)

namespace {

const QString DEV = QStringLiteral("/dev/sdb");
const QString USAGE = QStringLiteral("\nPlease specify device type with the -d option.\n\n"
                                     "Use smartctl -h to get a usage summary\n");
// This text names no type to use; the tests expect sat to be tried after it.
const QString UNKNOWN = DEV + QStringLiteral(": Unknown USB bridge [0x7825:0xa2a4 (0x4101)]") + USAGE;
const QString UNSUPPORTED = DEV + QStringLiteral(": Unsupported USB bridge [0x0781:0x5591 (0x100)]") + USAGE;
// The quoted names are the types to try, in the order in which they stand here.
const QString AMBIGUOUS =
    DEV + QStringLiteral(": USB bridge [0x152d:0x0583] type is ambiguous: 'sat' or 'sntjmicron'") + USAGE;
const QString UNDETECTABLE = DEV + QStringLiteral(": Unable to detect device type") + USAGE;
const QString IDENTITY_FAILED = QStringLiteral(
    "Read Device Identity failed: scsi error unsupported field in scsi command\n\n"
    "A mandatory SMART command failed: exiting. To continue, add one or more '-T permissive' options.\n");
const QString NO_SMART = QStringLiteral("=== START OF INFORMATION SECTION ===\n"
                                        "Vendor:               QEMU\n"
                                        "SMART support is:     Unavailable - device lacks SMART capability.\n");

// Prints answer.TYPE for -d TYPE, answer.plain without -d, and exits with
// rc.TYPE as smartctl does: 1 for a type it cannot find, 2 for an identity
// it cannot read.
const QByteArray SMARTCTL_SCRIPT = R"sh(type=plain
[ "$1" = -d ] && type=$2
cat "$FAKE_DIR/answer.$type"
exit "$(cat "$FAKE_DIR/rc.$type" 2>/dev/null || echo 0)"
)sh";

QString fixture_text(const char *name)
{
    return QString::fromUtf8(test::fixture(QStringLiteral("smartctl/") + QLatin1String(name)));
}

// Derives the status from the words of the answer: UNKNOWN gives 1, IDENTITY_FAILED gives 2 and
// NO_SMART gives 0. The match is on words anywhere in the text, so a new answer containing one of
// these phrases gets that status too.
int exit_status(const QString &answer)
{
    if (answer.contains(QLatin1String("Read Device Identity failed")))
        return 2;
    return answer.contains(QLatin1String("USB bridge")) || answer.contains(QLatin1String("Unable to detect")) ? 1 : 0;
}

// Can be called again in the same scenario to change the answers. Files of types missing from the
// new map stay as they were, so a type that must change has to be listed again.
void serve(test::FakeTools &tools, const Answers &answers)
{
    tools.script(QStringLiteral("smartctl"), SMARTCTL_SCRIPT);
    for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
        // The empty key stands for a call without -d, which the script looks up under the name
        // "plain".
        const QString type = it.key().isEmpty() ? QStringLiteral("plain") : it.key();
        tools.write_file(QStringLiteral("answer.") + type, it.value().toUtf8());
        tools.write_file(QStringLiteral("rc.") + type, QByteArray::number(exit_status(it.value())));
    }
}

// The smartctl argument vectors of calls from..to.
Calls calls_made(const test::FakeTools &tools, int from, int to)
{
    // Both ends are included and count from 1. With from greater than to, the list is empty, which
    // is how a test sees that no further call was made.
    Calls calls;
    for (int call = from; call <= to; ++call)
        calls << tools.args(QStringLiteral("smartctl"), call);
    return calls;
}

// smartctl's arguments for options, with -d type first unless type is empty.
QStringList typed(const QString &type, const QStringList &options)
{
    // For example, sat with -i gives -d sat -i /dev/sdb. The type has to come first because the
    // fake script looks for -d in its first argument only.
    QStringList args;
    if (!type.isEmpty())
        args << QStringLiteral("-d") << type;
    return args + options << DEV;
}

} // namespace

class TestDeviceTypeLadder : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void report_finds_the_type_data();
    void report_finds_the_type();
    void first_call_finds_the_type_data();
    void first_call_finds_the_type();
    void forgetting_starts_over();
    void drive_strings_steer_nothing_data();
    void drive_strings_steer_nothing();
    void a_type_that_cannot_run_passes_to_the_next();
    void a_type_that_stopped_working_is_forgotten();
    void a_finding_from_before_a_refresh_is_dropped();
};

void TestDeviceTypeLadder::init()
{
    // The remembered types belong to the process and not to a scenario, so without this a row
    // could start with the type that the row before it had found.
    forget_device_types();
    set_sudo_password(QStringLiteral("pw"));
}

void TestDeviceTypeLadder::cleanup()
{
    // Runs after each row, failed ones included, so neither a type nor the password is left
    // behind.
    forget_device_types();
    set_sudo_password(QString());
}

void TestDeviceTypeLadder::report_finds_the_type_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QStringList>("types_tried"); // after the plain call, in order
    QTest::addColumn<QString>("shown_type");      // whose answer is the raw report: "" for the plain one
    QTest::addColumn<QString>("line");            // the summary block's line before the rule
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("later_type"); // the type a later test start and log use

    const QString sata = fixture_text("report-ata-hdd-mid-life.txt");
    const QString nvme = fixture_text("report-nvme.txt");
    const QString not_passed = QStringLiteral(
        "This USB adapter did not pass health data through; connect the drive directly to read its health.");

    // The plain call fails, sat succeeds, and from then on sat is used directly.
    QTest::newRow("unknown bridge, sat works") << Answers{{"", UNKNOWN}, {"sat", sata}} << QStringList{"sat"} << "sat"
                                               << "Read through the USB adapter as SATA (smartctl -d sat)."
                                               << ""
                                               << "sat";
    // Nothing that was tried works, so the raw report stays the plain call's text and the summary
    // line explains why health data is missing.
    QTest::newRow("unknown bridge, sat cannot read the identity")
        << Answers{{"", UNKNOWN}, {"sat", IDENTITY_FAILED}} << QStringList{"sat"} << "" << not_passed << "caution"
        << "";
    // An information section alone is not enough: the identity must have been read.
    QTest::newRow("ambiguous bridge, the second type works")
        << Answers{{"", AMBIGUOUS},
                   {"sat", "=== START OF INFORMATION SECTION ===\n" + IDENTITY_FAILED},
                   {"sntjmicron", nvme}}
        << QStringList{"sat", "sntjmicron"} << "sntjmicron"
        << "Read through the USB adapter as NVMe (smartctl -d sntjmicron)."
        << ""
        << "sntjmicron";
    // Both named types are tried before giving up, and the text shown is again that of the plain
    // call.
    QTest::newRow("ambiguous bridge, neither type works")
        << Answers{{"", AMBIGUOUS}, {"sat", IDENTITY_FAILED}, {"sntjmicron", IDENTITY_FAILED}}
        << QStringList{"sat", "sntjmicron"} << "" << not_passed << "caution"
        << "";
    // An answer for sat is served although no try is expected. A ladder that tried it anyway would
    // succeed and fail this row by its text as well as its calls.
    QTest::newRow("unsupported bridge")
        << Answers{{"", UNSUPPORTED}, {"sat", sata}} << QStringList{} << ""
        << "This USB adapter does not pass health data through; connect the drive directly to read its health."
        << "caution"
        << "";
    QTest::newRow("no device type")
        << Answers{{"", UNDETECTABLE}, {"sat", sata}} << QStringList{} << ""
        << "This device reports no SMART data (a virtual disk or an unsupported controller)."
        << ""
        << "";
    // The plain call got through to the device and exits with 0, so there is no reason to try a
    // type.
    QTest::newRow("SMART unavailable") << Answers{{"", NO_SMART}} << QStringList{} << ""
                                       << "The drive does not support SMART."
                                       << ""
                                       << "";
    QTest::newRow("SMART disabled") << Answers{{"", fixture_text("report-ata-smart-disabled.txt")}} << QStringList{}
                                    << ""
                                    << "SMART is switched off on this drive."
                                    << "caution"
                                    << "";
}

// Each row goes through three stages: the calls of a first report, the line it adds to the
// summary, and the calls that a test start and a log make afterwards with what the report found.
void TestDeviceTypeLadder::report_finds_the_type()
{
    QFETCH(Answers, answers);
    QFETCH(QStringList, types_tried);
    QFETCH(QString, shown_type);
    QFETCH(QString, line);
    QFETCH(QString, style);
    QFETCH(QString, later_type);

    test::FakeTools tools;
    serve(tools, answers);
    const QStringList report{QStringLiteral("-i"), QStringLiteral("-A"), QStringLiteral("-H")};

    const SmartAnswer answer = run_smartctl_report(DEV);

    // The whole list is compared, so a missing, extra or misplaced call fails the row.
    Calls expected{typed({}, report)};
    for (const QString &type : types_tried)
        expected << typed(type, report);
    QCOMPARE(calls_made(tools, 1, tools.call_count(QStringLiteral("smartctl"))), expected);
    // An empty shown_type picks the plain answer, since that is its key in the map.
    QCOMPARE(answer.text, answers.value(shown_type).trimmed());

    // The line comes after the summary's own lines, just before the rule.
    const QList<StyledLine> block = summary_block(true, answer.text, answer.outcome);
    // The block ends with this line, the rule and one more line, so counting from the end finds it
    // however many lines the summary has before it.
    QCOMPARE(block.at(block.size() - 3).text, line);
    QCOMPARE(block.at(block.size() - 3).style, style);
    QCOMPARE(block.at(block.size() - 2).text, QString(40, QLatin1Char('-')));

    // Later calls of the same drive go straight to the type found.
    const int before = tools.call_count(QStringLiteral("smartctl"));
    // The start comes first. It is expected without an identity check before it, even where no
    // type worked, because the report has already looked.
    run_smart_selftest(DEV, QStringLiteral("short"));
    fetch_selftest_log(DEV);
    const QStringList log{QStringLiteral("-l"), QStringLiteral("selftest")};
    // With sat found, these are -d sat -t short and -d sat -l selftest; with nothing found, both
    // go without -d.
    Calls later{typed(later_type, {QStringLiteral("-t"), QStringLiteral("short")}), typed(later_type, log)};
    // Without a type that worked the log climbs the ladder again, reading
    // the drive's identity with each type.
    if (later_type.isEmpty()) {
        for (const QString &type : types_tried)
            later << typed(type, {QStringLiteral("-i")});
    }
    QCOMPARE(calls_made(tools, before + 1, tools.call_count(QStringLiteral("smartctl"))), later);
}

// Here the call under test is the first one for the drive, with no report before it, so it has to
// find the type by itself.
void TestDeviceTypeLadder::first_call_finds_the_type_data()
{
    QTest::addColumn<FirstCall>("first_call");
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<Calls>("calls");
    QTest::addColumn<QString>("shown_type");

    const QString sata = fixture_text("report-ata-hdd-mid-life.txt");
    const FirstCall log = fetch_selftest_log;
    // Fixes the kind of test, so that a start takes just a device like the other calls in the
    // table.
    const FirstCall start = [](const QString &dev) { return run_smart_selftest(dev, QStringLiteral("long")); };
    const QStringList log_options{"-l", "selftest"};
    const QStringList start_options{"-t", "long"};

    // Only a call that reads the identity tells whether a type works.
    QTest::newRow("log of an unknown bridge")
        << log << Answers{{"", UNKNOWN}, {"sat", sata}}
        << Calls{typed({}, log_options), typed("sat", {"-i"}), typed("sat", log_options)} << "sat";
    // Such a bridge offers no type to try, so the failed log is returned after a single call.
    QTest::newRow("log of an unsupported bridge")
        << log << Answers{{"", UNSUPPORTED}, {"sat", sata}} << Calls{typed({}, log_options)} << "";
    // A test start is never retried: the type is found with -i first.
    QTest::newRow("test start on an unknown bridge")
        << start << Answers{{"", UNKNOWN}, {"sat", sata}}
        << Calls{typed({}, {"-i"}), typed("sat", {"-i"}), typed("sat", start_options)} << "sat";
    // With no type found, the start is still sent once, without -d, and its text is what the
    // caller gets.
    QTest::newRow("test start on a refusing bridge")
        << start << Answers{{"", UNKNOWN}, {"sat", IDENTITY_FAILED}}
        << Calls{typed({}, {"-i"}), typed("sat", {"-i"}), typed({}, start_options)} << "";
    // The identity check succeeds without a type, so the start follows in the same form.
    QTest::newRow("test start on a plain drive")
        << start << Answers{{"", sata}} << Calls{typed({}, {"-i"}), typed({}, start_options)} << "";
    // Reading progress changes nothing on the drive, so it may be tried plainly first and repeated
    // once sat is known to work.
    QTest::newRow("progress of an unknown bridge")
        << FirstCall(fetch_selftest_execution) << Answers{{"", UNKNOWN}, {"sat", sata}}
        << Calls{typed({}, {"-c"}), typed("sat", {"-i"}), typed("sat", {"-c"})} << "sat";
    // Stopping is treated like starting: the type is found with -i first and -X is sent a single
    // time.
    QTest::newRow("stop on an unknown bridge")
        << FirstCall(stop_smart_selftest) << Answers{{"", UNKNOWN}, {"sat", sata}}
        << Calls{typed({}, {"-i"}), typed("sat", {"-i"}), typed("sat", {"-X"})} << "sat";
}

void TestDeviceTypeLadder::first_call_finds_the_type()
{
    QFETCH(FirstCall, first_call);
    QFETCH(Answers, answers);
    QFETCH(Calls, calls);
    QFETCH(QString, shown_type);

    test::FakeTools tools;
    serve(tools, answers);

    // The fake answers by type and ignores the other options, so the text shows which type the
    // last call used.
    QCOMPARE(first_call(DEV), answers.value(shown_type).trimmed());
    QCOMPARE(calls_made(tools, 1, tools.call_count(QStringLiteral("smartctl"))), calls);
}

void TestDeviceTypeLadder::forgetting_starts_over()
{
    test::FakeTools tools;
    serve(tools, {{"", UNKNOWN}, {"sat", fixture_text("report-ata-hdd-mid-life.txt")}});
    run_smartctl_report(DEV);
    QCOMPARE(remembered_device_type(DEV), QStringLiteral("sat"));
    // Nothing is known about a drive that was not asked, which differs from an empty type: that
    // one records that the drive answers without -d.
    QCOMPARE(remembered_device_type(QStringLiteral("/dev/sdc")), std::nullopt);

    forget_device_types();
    QCOMPARE(remembered_device_type(DEV), std::nullopt);
    // The second report finds the adapter again from the start instead of relying on the first.
    QCOMPARE(run_smartctl_report(DEV).outcome.access, DeviceAccess::through_adapter);
    QCOMPARE(tools.call_count(QStringLiteral("smartctl")), 4); // plain, then sat, twice
}

void TestDeviceTypeLadder::drive_strings_steer_nothing_data()
{
    QTest::addColumn<QString>("identity"); // lines of the information section

    // Repeats the bridge message down to the device name in front. Searching for it anywhere in
    // the text would lead to a call with -d test, a name chosen by the drive.
    QTest::newRow("a model naming an ambiguous pair")
        << "Device Model:     /dev/sdb: USB bridge [0x152d:0x0583] type is ambiguous: 'test' or 'sat'";
    QTest::newRow("a serial naming an unknown bridge")
        << "Device Model:     X\nSerial Number:    Unknown USB bridge [0x7825:0xa2a4 (0x4101)]";
    QTest::newRow("a firmware version naming an unsupported bridge")
        << "Device Model:     X\nFirmware Version: Unsupported USB bridge";
}

void TestDeviceTypeLadder::drive_strings_steer_nothing()
{
    QFETCH(QString, identity);

    test::FakeTools tools;
    const QString report = "smartctl 7.3 2022-02-28 r5338 [x86_64-linux-6.1.0-13-amd64] (local build)\n\n"
                           "=== START OF INFORMATION SECTION ===\n"
        + identity
        + "\n\n=== START OF READ SMART DATA SECTION ===\n"
          "SMART overall-health self-assessment test result: PASSED\n";
    // The fake's exit status follows the words; smartctl's would be 0.
    tools.script(QStringLiteral("smartctl"), "cat \"$FAKE_DIR/answer\"\n");
    // One answer serves every call whatever its type, so a wrongly started ladder shows in the
    // call count below.
    tools.write_file(QStringLiteral("answer"), report.toUtf8());

    const SmartAnswer answer = run_smartctl_report(DEV);

    QCOMPARE(tools.call_count(QStringLiteral("smartctl")), 1);
    QCOMPARE(answer.outcome.access, DeviceAccess::direct);
    // An empty type and not std::nullopt: the plain call is on record as the one that works.
    QCOMPARE(remembered_device_type(DEV), QString());
}

void TestDeviceTypeLadder::a_type_that_cannot_run_passes_to_the_next()
{
    test::FakeTools tools;
    // An argument beyond the kernel's 128 KiB limit cannot be started at all.
    const QString huge(200 * 1024, QLatin1Char('a'));
    serve(tools,
          {{"", DEV + ": USB bridge [0x152d:0x0583] type is ambiguous: '" + huge + "' or 'sat'" + USAGE},
           {"sat", fixture_text("report-ata-hdd-mid-life.txt")}});

    const SmartAnswer answer = run_smartctl_report(DEV);

    const QStringList report{QStringLiteral("-i"), QStringLiteral("-A"), QStringLiteral("-H")};
    // The call with the huge type leaves no trace, as the fake never ran; the list goes straight
    // from the plain call to sat.
    QCOMPARE(calls_made(tools, 1, tools.call_count(QStringLiteral("smartctl"))),
             (Calls{typed({}, report), typed("sat", report)}));
    QCOMPARE(answer.outcome.access, DeviceAccess::through_adapter);
    QCOMPARE(answer.outcome.type, QStringLiteral("sat"));
    QCOMPARE(remembered_device_type(DEV), QStringLiteral("sat"));
}

void TestDeviceTypeLadder::a_type_that_stopped_working_is_forgotten()
{
    test::FakeTools tools;
    const QString sata = fixture_text("report-ata-hdd-mid-life.txt");
    serve(tools, {{"", UNKNOWN}, {"sat", sata}});
    run_smartctl_report(DEV);
    QCOMPARE(remembered_device_type(DEV), QStringLiteral("sat"));

    // Another drive in its place, read without a type.
    serve(tools, {{"", sata}, {"sat", IDENTITY_FAILED}});
    // The fakes keep counting across both rounds, so the calls of the second report start after
    // this number.
    const int before = tools.call_count(QStringLiteral("smartctl"));
    const SmartAnswer answer = run_smartctl_report(DEV);

    const QStringList report{QStringLiteral("-i"), QStringLiteral("-A"), QStringLiteral("-H")};
    // The remembered sat is tried first and can no longer read the identity, so the report falls
    // back to the call without a type.
    QCOMPARE(calls_made(tools, before + 1, tools.call_count(QStringLiteral("smartctl"))),
             (Calls{typed("sat", report), typed({}, report)}));
    QCOMPARE(answer.outcome.access, DeviceAccess::direct);
    QCOMPARE(answer.text, sata.trimmed());
    // The old finding is replaced and not just dropped, so the next call can go without -d at
    // once.
    QCOMPARE(remembered_device_type(DEV), QString());
}

void TestDeviceTypeLadder::a_finding_from_before_a_refresh_is_dropped()
{
    // Taken before the work starts, as a report does that may still be running when the list is
    // refreshed.
    const quint64 report_began = device_type_generation();
    forget_device_types(); // the volume list refreshed meanwhile
    // The number is out of date after the forgetting, so the finding must not be stored: another
    // drive may have the same device name by now.
    remember_device_type(DEV, QStringLiteral("sat"), report_began);
    QCOMPARE(remembered_device_type(DEV), std::nullopt);

    // The same finding with the current number is kept, so it was the outdated number that had it
    // refused above.
    remember_device_type(DEV, QStringLiteral("sat"), device_type_generation());
    QCOMPARE(remembered_device_type(DEV), QStringLiteral("sat"));
}

QTEST_GUILESS_MAIN(TestDeviceTypeLadder)
#include "tst_device_type_ladder.moc"
