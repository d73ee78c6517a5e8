// The overall level of a drive from the values its report gives: each rule
// at its bounds, worst first, with the reasons in the rule's order.
#include "engine/drive_assessment.h"
#include "support/fake_tools.h"

#include <QTest>

#include <limits>

using namespace vellora;

using Reasons = QList<Reason>;
// Turns drive values into a level with reasons and compares both, in two table-driven tests. One
// test hands built DriveValues straight to assess_drive, so its rows pin the rule alone. The other
// starts from report text and runs drive_values first, so a row that fails only there points to
// the reading of the text. Both compare the level before the reasons, and the reasons as an
// ordered list, so a moved, extra or missing reason fails the row. The metatypes let Qt Test carry
// the values in its data columns.
Q_DECLARE_METATYPE(DriveValues)
Q_DECLARE_METATYPE(Reasons)

namespace {

// Levels are compared as words so that a failing row prints "watch" against "replace" and the rows
// can hold plain text.
QString level_name(DriveLevel level)
{
    switch (level) {
    case DriveLevel::good:
        return QStringLiteral("good");
    case DriveLevel::watch:
        return QStringLiteral("watch");
    case DriveLevel::replace:
        return QStringLiteral("replace");
    case DriveLevel::unknown:
        return QStringLiteral("unknown");
    case DriveLevel::asleep:
        return QStringLiteral("asleep");
    }
    // Reached only by a value outside the enumerators above. The null string equals none of the
    // expected names, so the row fails instead of passing by chance.
    return {};
}

// A drive that passes its verdict and reports nothing else.
DriveValues passed()
{
    // Fields not set here keep their defaults, which stand for values the report did not give; the
    // first row below shows that they add no reason.
    DriveValues values;
    values.verdict = HealthVerdict::passed;
    return values;
}

// passed() with one value changed.
template <typename Field, typename Value> DriveValues passed_with(Field DriveValues::*field, Value value)
{
    // Field and Value are deduced separately, so an int literal such as 79 converts on assignment
    // to a field like the optional 64-bit wear.
    DriveValues values = passed();
    values.*field = value;
    return values;
}

// Without a second argument the drive has no limit of its own, which leaves the general bound of
// 56 as the only one that can give a reason.
DriveValues temperature(qint64 celsius, std::optional<qint64> limit = std::nullopt)
{
    DriveValues values = passed();
    values.temperature = celsius;
    values.temperature_limit = limit;
    return values;
}

// The threshold has no default, so a row must say whether one was reported. Without it even a
// spare of 0 is no finding, because there is nothing to compare it with.
DriveValues spare(qint64 left, std::optional<qint64> threshold)
{
    DriveValues values = passed();
    values.spare = left;
    values.spare_threshold = threshold;
    return values;
}

QString fixture_text(const char *name)
{
    return QString::fromUtf8(test::fixture(QLatin1String(name)));
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data: the data slot fills the
// table first, then the test slot runs once for each row. A renamed slot needs its partner renamed
// too.
class TestDriveAssessment : public QObject {
    Q_OBJECT

private slots:
    void rule_at_its_bounds_data();
    void rule_at_its_bounds();
    void reports_are_judged_by_their_values_data();
    void reports_are_judged_by_their_values();
};

void TestDriveAssessment::rule_at_its_bounds_data()
{
    QTest::addColumn<DriveValues>("values");
    QTest::addColumn<QString>("level");
    QTest::addColumn<Reasons>("reasons");

    using K = ReasonKind;
    // The largest value a counter can hold; it must reach the reason unchanged, without wrapping
    // or being cut.
    const qint64 too_big = std::numeric_limits<qint64>::max();

    QTest::newRow("passed and nothing else") << passed() << "good" << Reasons{};
    // With neither verdict nor finding the drive is unknown, not good: good needs a verdict that
    // passed.
    QTest::newRow("no verdict and nothing else") << DriveValues{} << "unknown" << Reasons{};
    DriveValues failed;
    failed.verdict = HealthVerdict::failed;
    QTest::newRow("failed") << failed << "replace" << Reasons{{K::health_failed, 0, {}}};
    // Copied from the failed drive on purpose: that verdict alone gives replace, so this row shows
    // that asleep wins and also drops the reason.
    DriveValues asleep = failed;
    asleep.asleep = true;
    QTest::newRow("asleep, whatever the values") << asleep << "asleep" << Reasons{};

    // A reported warning of 0 has no bit set and must count like an absent one.
    QTest::newRow("critical warning none") << passed_with(&DriveValues::critical_warning, 0u) << "good" << Reasons{};
    QTest::newRow("critical warning spare bit")
        << passed_with(&DriveValues::critical_warning, 0x01u) << "replace" << Reasons{{K::critical_warning, 1, {}}};
    // The temperature bit is the one exception among the warning bits tested: alone it gives watch
    // and a reason kind of its own.
    QTest::newRow("critical warning temperature bit alone")
        << passed_with(&DriveValues::critical_warning, 0x02u) << "watch" << Reasons{{K::temperature_warning, 2, {}}};
    // Once another bit is set, the exception ends. 0x01 and 0x02 together give a single
    // critical_warning reason carrying the whole value 3, with no separate temperature reason.
    QTest::newRow("critical warning temperature and spare bits")
        << passed_with(&DriveValues::critical_warning, 0x03u) << "replace" << Reasons{{K::critical_warning, 3, {}}};
    // A bit without a meaning of its own still counts as critical, so the rule may not ignore bits
    // it does not know.
    QTest::newRow("critical warning unknown bit")
        << passed_with(&DriveValues::critical_warning, 0x40u) << "replace" << Reasons{{K::critical_warning, 0x40, {}}};

    // The bound is inclusive: 9 and 10 against a threshold of 10 are findings, 11 is not. The
    // reason carries the spare left and then the threshold it was compared with.
    QTest::newRow("spare below threshold") << spare(9, 10) << "replace" << Reasons{{K::spare_at_threshold, 9, 10}};
    QTest::newRow("spare at threshold") << spare(10, 10) << "replace" << Reasons{{K::spare_at_threshold, 10, 10}};
    QTest::newRow("spare above threshold") << spare(11, 10) << "good" << Reasons{};
    QTest::newRow("spare without threshold") << spare(0, std::nullopt) << "good" << Reasons{};

    QTest::newRow("media errors 0") << passed_with(&DriveValues::media_errors, 0) << "good" << Reasons{};
    // A single media error is enough for replace; there is no tolerated number.
    QTest::newRow("media errors 1") << passed_with(&DriveValues::media_errors, 1) << "replace"
                                    << Reasons{{K::media_errors, 1, {}}};

    // Wear has two bounds: 80 to 99 is watch, 100 and more is replace. At 100 worn_out takes the
    // place of wear_nearing_end, so a drive never gets both.
    QTest::newRow("wear 79") << passed_with(&DriveValues::wear, 79) << "good" << Reasons{};
    QTest::newRow("wear 80") << passed_with(&DriveValues::wear, 80) << "watch"
                             << Reasons{{K::wear_nearing_end, 80, {}}};
    QTest::newRow("wear 99") << passed_with(&DriveValues::wear, 99) << "watch"
                             << Reasons{{K::wear_nearing_end, 99, {}}};
    QTest::newRow("wear 100") << passed_with(&DriveValues::wear, 100) << "replace" << Reasons{{K::worn_out, 100, {}}};
    // Wear may pass 100; the reason keeps 101 as reported.
    QTest::newRow("wear 101") << passed_with(&DriveValues::wear, 101) << "replace" << Reasons{{K::worn_out, 101, {}}};

    QTest::newRow("reallocated 0") << passed_with(&DriveValues::reallocated, 0) << "good" << Reasons{};
    // Sectors already reallocated only call for watch, while a single pending or uncorrectable one
    // below gives replace.
    QTest::newRow("reallocated 1") << passed_with(&DriveValues::reallocated, 1) << "watch"
                                   << Reasons{{K::reallocated, 1, {}}};

    QTest::newRow("pending 0") << passed_with(&DriveValues::pending, 0) << "good" << Reasons{};
    QTest::newRow("pending 1") << passed_with(&DriveValues::pending, 1) << "replace" << Reasons{{K::pending, 1, {}}};
    QTest::newRow("offline uncorrectable 0")
        << passed_with(&DriveValues::offline_uncorrectable, 0) << "good" << Reasons{};
    QTest::newRow("offline uncorrectable 1") << passed_with(&DriveValues::offline_uncorrectable, 1) << "replace"
                                             << Reasons{{K::offline_uncorrectable, 1, {}}};
    QTest::newRow("reported uncorrectable 0")
        << passed_with(&DriveValues::reported_uncorrectable, 0) << "good" << Reasons{};
    QTest::newRow("reported uncorrectable 1") << passed_with(&DriveValues::reported_uncorrectable, 1) << "replace"
                                              << Reasons{{K::reported_uncorrectable, 1, {}}};
    QTest::newRow("connection errors 0") << passed_with(&DriveValues::connection_errors, 0) << "good" << Reasons{};
    QTest::newRow("connection errors 1") << passed_with(&DriveValues::connection_errors, 1) << "watch"
                                         << Reasons{{K::connection_errors, 1, {}}};

    QTest::newRow("hours 29999") << passed_with(&DriveValues::hours, 29999) << "good" << Reasons{};
    // The hours bound is exclusive: 30000 is still good and 30001 is the first finding. The reason
    // carries the bound of 30000 beside the hours.
    QTest::newRow("hours 30000") << passed_with(&DriveValues::hours, 30000) << "good" << Reasons{};
    QTest::newRow("hours 30001") << passed_with(&DriveValues::hours, 30001) << "watch"
                                 << Reasons{{K::hours_past_design_life, 30001, 30000}};

    QTest::newRow("temperature 54") << temperature(54) << "good" << Reasons{};
    // 55 is the last good temperature. From 56 the reason names 56 as its bound, however far above
    // it the drive is, as the row for 61 shows.
    QTest::newRow("temperature 55, slightly warm") << temperature(55) << "good" << Reasons{};
    QTest::newRow("temperature 56, high") << temperature(56) << "watch" << Reasons{{K::temperature_high, 56, 56}};
    QTest::newRow("temperature 61, too high") << temperature(61) << "watch" << Reasons{{K::temperature_high, 61, 56}};
    QTest::newRow("temperature below own limit") << temperature(49, 50) << "good" << Reasons{};
    // A drive's own limit is inclusive and works apart from the general bound: 50 is well below 56
    // but still gives watch.
    QTest::newRow("temperature at own limit")
        << temperature(50, 50) << "watch" << Reasons{{K::temperature_at_limit, 50, 50}};
    // Both bounds are passed here, 57 against 56 and against 50, so both reasons appear, the
    // general one first.
    QTest::newRow("temperature above own limit, high")
        << temperature(57, 50) << "watch" << Reasons{{K::temperature_high, 57, 56}, {K::temperature_at_limit, 57, 50}};

    // A finding outranks the missing verdict: wear of 85 gives watch, where the same drive without
    // it would be unknown.
    DriveValues watch_without_verdict;
    watch_without_verdict.wear = 85;
    QTest::newRow("watch without verdict")
        << watch_without_verdict << "watch" << Reasons{{K::wear_nearing_end, 85, {}}};

    // Sets off the findings together, to fix their order and to show that one does not hide
    // another. Where two reasons exclude each other only one can appear: wear of 120 gives
    // worn_out, and the warning value 0x04 gives critical_warning.
    DriveValues everything;
    everything.verdict = HealthVerdict::failed;
    everything.critical_warning = 0x04;
    everything.spare = 5;
    everything.spare_threshold = 10;
    everything.media_errors = too_big;
    everything.wear = 120;
    everything.reallocated = 8;
    everything.hours = 74813;
    everything.temperature = 70;
    everything.temperature_limit = 70;
    everything.pending = 16;
    everything.offline_uncorrectable = 8;
    everything.reported_uncorrectable = 3;
    everything.connection_errors = 2;
    // The reasons that call for replace come first, from health_failed to reported_uncorrectable,
    // then those that only call for watch. Pending was set after reallocated above but is expected
    // before it, so the order comes from the rule and not from the assignments.
    QTest::newRow("every finding, in the rule's order") << everything << "replace"
                                                        << Reasons{{K::health_failed, 0, {}},
                                                                   {K::critical_warning, 4, {}},
                                                                   {K::spare_at_threshold, 5, 10},
                                                                   {K::media_errors, too_big, {}},
                                                                   {K::worn_out, 120, {}},
                                                                   {K::pending, 16, {}},
                                                                   {K::offline_uncorrectable, 8, {}},
                                                                   {K::reported_uncorrectable, 3, {}},
                                                                   {K::reallocated, 8, {}},
                                                                   {K::hours_past_design_life, 74813, 30000},
                                                                   {K::temperature_high, 70, 56},
                                                                   {K::temperature_at_limit, 70, 70},
                                                                   {K::connection_errors, 2, {}}};
}

void TestDriveAssessment::rule_at_its_bounds()
{
    QFETCH(DriveValues, values);
    QFETCH(QString, level);
    QFETCH(Reasons, reasons);

    // QCOMPARE leaves the function on a mismatch, so with a wrong level the reasons are not
    // compared at all.
    const Assessment assessment = assess_drive(values);
    QCOMPARE(level_name(assessment.level), level);
    QCOMPARE(assessment.reasons, reasons);
}

void TestDriveAssessment::reports_are_judged_by_their_values_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("level");
    QTest::addColumn<Reasons>("reasons");

    using K = ReasonKind;
    QTest::newRow("nvme, passed") << fixture_text("smartctl/report-nvme.txt") << "good" << Reasons{};
    QTest::newRow("sas, below its trip temperature") << fixture_text("smartctl/report-sas.txt") << "good" << Reasons{};
    QTest::newRow("ata, past design life") << fixture_text("smartctl/report-ata-hdd-passed-over-30000h.txt") << "watch"
                                           << Reasons{{K::hours_past_design_life, 33730, 30000}};
    // This drive has 7 pending sectors, and they alone lift it to replace: the 8 reallocated ones
    // and the 74813 hours would only give watch.
    QTest::newRow("ata, remapped, pending and old")
        << fixture_text("drive_report/remapped-old-passed.txt") << "replace"
        << Reasons{{K::pending, 7, {}}, {K::reallocated, 8, {}}, {K::hours_past_design_life, 74813, 30000}};
    QTest::newRow("ata, pending and offline uncorrectable")
        << fixture_text("smartctl/report-ata-hdd-reallocated.txt") << "replace"
        << Reasons{{K::pending, 8, {}},
                   {K::offline_uncorrectable, 8, {}},
                   {K::reallocated, 1156, {}},
                   {K::hours_past_design_life, 40033, 30000}};
    QTest::newRow("ata, connection errors")
        << fixture_text("smartctl/report-ata-hdd-when-failed-column-passed.txt") << "watch"
        << Reasons{{K::hours_past_design_life, 41151, 30000}, {K::connection_errors, 39, {}}};
    // The wear in this report is 2, far below 80, so the hours are the only reason.
    QTest::newRow("sata ssd, wear from its device statistics")
        << fixture_text("smartctl/report-ata-ssd-devstat.txt") << "watch"
        << Reasons{{K::hours_past_design_life, 43232, 30000}};
    QTest::newRow("nvme, reliability degraded with media errors")
        << fixture_text("smartctl/report-nvme-warning-reliability-media-errors.txt") << "replace"
        << Reasons{{K::health_failed, 0, {}}, {K::critical_warning, 4, {}}, {K::media_errors, 384, {}}};
    QTest::newRow("nvme, read-only and worn out")
        << fixture_text("smartctl/report-nvme-warning-read-only-worn-out.txt") << "replace"
        << Reasons{{K::health_failed, 0, {}}, {K::critical_warning, 8, {}}, {K::worn_out, 105, {}}};
    // A threshold of 10 with nothing left gives the spare reason, and the wear of 255 is passed on
    // as it stands. No health_failed is expected, so these values alone must lead to replace.
    QTest::newRow("nvme, no spare left") << fixture_text("smartctl/report-nvme-temperature-dash.txt") << "replace"
                                         << Reasons{{K::spare_at_threshold, 0, 10}, {K::worn_out, 255, {}}};
    // A message in place of a report yields no values, which must end as unknown and not as good.
    QTest::newRow("no report") << QStringLiteral("⚠ No sudo password set.") << "unknown" << Reasons{};
    // The number is larger than a 64-bit counter can hold, so it is kept as the largest value
    // instead of being dropped as unreadable. Dropping it would turn a damaged drive into an
    // unknown one.
    QTest::newRow("counter beyond 64 bits still counts")
        << QStringLiteral("Media and Data Integrity Errors:    99999999999999999999999\n") << "replace"
        << Reasons{{K::media_errors, std::numeric_limits<qint64>::max(), {}}};
    // The limit is read from the second line. 70 is then above the general bound of 56 and equal
    // to the drive's own limit, so both reasons follow, though the text has no verdict.
    QTest::newRow("own temperature limit")
        << QStringLiteral("Temperature:                        70 Celsius\n"
                          "Warning  Comp. Temp. Threshold:     70 Celsius\n")
        << "watch" << Reasons{{K::temperature_high, 70, 56}, {K::temperature_at_limit, 70, 70}};
}

void TestDriveAssessment::reports_are_judged_by_their_values()
{
    QFETCH(QString, report);
    QFETCH(QString, level);
    QFETCH(Reasons, reasons);

    const Assessment assessment = assess_drive(drive_values(report));
    QCOMPARE(level_name(assessment.level), level);
    QCOMPARE(assessment.reasons, reasons);
}

// Runs the tests with a core application, so no display is needed.
QTEST_GUILESS_MAIN(TestDriveAssessment)
#include "tst_drive_assessment.moc"
