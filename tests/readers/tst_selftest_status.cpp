/*
 * Checks how the text of a drive's self-test log becomes a verdict made of a tag, a message and
 * the newest entry line. Qt Test calls a data function first and then the test of the same name
 * once per row. Handmade logs and recorded fixtures go through parse_selftest_summary in one
 * shared check, while the large texts are built inside their own test. Other tests pin the status
 * table, list a log's entry lines, and hold each row's matches() against a regular expression made
 * from that row's pattern. The class has no data members, so no test depends on another having
 * run.
 */
#include "readers/selftest_status.h"

#include "support/fake_tools.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

#include <functional>

using namespace vellora;

using OptionalLine = std::optional<QString>;
// QTest::addColumn and QFETCH identify a column by its meta-type, so the optional is made known to
// Qt here. An empty optional means that no entry line was found, which differs from an entry line
// holding an empty string.
Q_DECLARE_METATYPE(OptionalLine)
using MakeText = std::function<QString()>;
// Lets a table column hold a closure instead of a finished text, so a row costs little until its
// test calls the closure.
Q_DECLARE_METATYPE(MakeText)

namespace {

// The verdict texts, written out with their code points.
const QString COMPLETED = QString::fromUtf16(u"\u2705 Test completed without error.");
// The dash is U+2013, not a hyphen. QCOMPARE works on code units, so a look-alike character in the
// message would fail the test.
const QString READ_FAILURE = QString::fromUtf16(u"\u274C Test failed \u2013 read failure detected.");
const QString COMPLETED_WITH_ERROR = QString::fromUtf16(u"\u274C Test completed with error.");
// U+FE0F after the sign asks for the emoji form and is a code unit of its own, so it is part of
// what is compared.
const QString ABORTED = QString::fromUtf16(u"\u26A0\uFE0F Test aborted (often due to activity).");
const QString INTERRUPTED = QString::fromUtf16(u"\u26A0\uFE0F Test interrupted/cancelled.");
const QString IN_PROGRESS = QString::fromUtf16(u"\u2139\uFE0F Test is still in progress.");
// Expected both for an empty log and for one that says no test has been logged.
const QString NO_COMPLETED_TESTS =
    QStringLiteral("No completed tests found. The test may still be running or logging is unsupported.");
// Expected when the log has no entry line and no status words are found in the whole text either.
// The verdict then carries no line.
const QString NOT_PARSED = QStringLiteral("Could not parse self-test status.");
// Expected when an entry line exists but its status is not known. The verdict still carries that
// line, which sets this case apart from the unparsed one.
const QString UNRECOGNIZED = QStringLiteral("Self-test status present but unrecognized.");

// Ends in a line break, so an entry appended to it starts on a line of its own. None of its lines
// may count as an entry, or the rows below would report a heading line as the newest one.
const QString HEADING =
    QStringLiteral("=== START OF READ SMART DATA SECTION ===\n"
                   "SMART Self-test log structure revision number: 1\n"
                   "Num  Test_Description    Status                  Remaining  LifeTime(hours)  LBA_of_first_error\n");

// Builds one log line without a line break, so callers add one between entries and can use the
// same call for the expected line.
QString entry(int number, const QString &status)
{
    // The negative width pads on the right: "Aborted by host" has 15 characters and gets 14
    // blanks. A longer status is not cut, so the 37 characters of "Completed: unknown failure with
    // error" stay whole and push the later columns to the right.
    return QStringLiteral("# %1  Short offline       %2 00%      1234         -").arg(number).arg(status, -29);
}

// Takes a name relative to the smartctl fixture folder and decodes the bytes as UTF-8. Line
// endings stay as they are in the file, which matters to the tests that split or compare lines.
QString fixture_text(const QString &name)
{
    return QString::fromUtf8(test::fixture(QStringLiteral("smartctl/") + name));
}

// Must run before the first newRow of a data function. Each row has to stream its values in this
// order and with these types, which is why the rows pass a typed empty OptionalLine rather than
// std::nullopt.
void add_verdict_columns()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<OptionalLine>("line");
}

// Shared by the handmade and the recorded logs, since QFETCH reads whichever row is current. A
// failing QCOMPARE returns from this helper alone, not from the test that called it, so nothing
// that relies on its success should follow the call.
void check_verdict()
{
    QFETCH(QString, log);
    QFETCH(QString, tag);
    QFETCH(QString, msg);
    QFETCH(OptionalLine, line);
    const SelfTestVerdict verdict = parse_selftest_summary(log);
    QCOMPARE(verdict.tag, tag);
    QCOMPARE(verdict.msg, msg);
    // Compares presence as well as text, so a row expecting no line fails if the parser returns
    // even an empty one.
    QCOMPARE(verdict.latest_line, line);
}

} // namespace

// Qt Test finds the tests through the private slots. A slot whose name ends in _data fills the
// table for the slot named without that ending, so the two must be renamed together.
class TestSelftestStatus : public QObject {
    Q_OBJECT

private slots:
    void status_table();
    void rules_data();
    void rules();
    void real_logs_data();
    void real_logs();
    void entry_lines_data();
    void entry_lines();
    void rows_match_as_regular_expressions_data();
    void rows_match_as_regular_expressions();
    void large_inputs_data();
    void large_inputs();
};

// Pins the patterns, tags, messages and their order. The order is part of the behaviour because a
// status can fit two rows: "Aborted, Interrupted" fits the fourth and the fifth, and the fourth
// has to win.
void TestSelftestStatus::status_table()
{
    const QList<QStringList> expected = {
        {"Completed without error", "success", COMPLETED},
        {"Completed: read failure|read failure", "fail", READ_FAILURE},
        {"Completed:.*?with.*?error", "fail", COMPLETED_WITH_ERROR},
        {"Aborted", "caution", ABORTED},
        {"Interrupted|Cancelled", "caution", INTERRUPTED},
        {"In progress|Self-test routine in progress", "info", IN_PROGRESS},
    };
    QList<QStringList> actual;
    // Copies each row into plain string lists, so one comparison covers the number of rows, their
    // order and all three texts.
    for (const SelfTestStatusPattern &row : SELFTEST_STATUS_PATTERNS)
        actual << QStringList{row.pattern, row.tag, row.msg};
    QCOMPARE(actual, expected);
}

// Each group of rows isolates one rule, often by changing a single character or line of a log that
// would otherwise give another verdict.
void TestSelftestStatus::rules_data()
{
    add_verdict_columns();
    const OptionalLine none;

    QTest::newRow("empty log") << QString() << "info" << NO_COMPLETED_TESTS << none;
    QTest::newRow("no tests logged") << HEADING
            + "No self-tests have been logged.  [To run self-tests, use: smartctl -t]\n"
                                     << "info" << NO_COMPLETED_TESTS << none;
    // The sentence is checked before the entries: despite a passed entry above it, the verdict is
    // neither a success nor does it carry a line.
    QTest::newRow("no tests logged wins over entries")
        << HEADING + entry(1, "Completed without error") + "\nNo self-tests have been logged.\n"
        << "info" << NO_COMPLETED_TESTS << none;
    // This sentence is matched with its letter case, unlike the status words, so the lower-case
    // form leaves the log unparsed.
    QTest::newRow("no tests logged in another letter case")
        << QStringLiteral("no self-tests have been logged\n") << "info" << NOT_PARSED << none;
    QTest::newRow("runner without password")
        << QString::fromUtf16(u"\u26A0 No sudo password set.") << "info" << NOT_PARSED << none;
    // Only a text of length zero counts as an empty log. White space alone goes through the search
    // and ends up unparsed.
    QTest::newRow("blank text is not empty") << QStringLiteral(" \n\t\n") << "info" << NOT_PARSED << none;
    QTest::newRow("USB bridge smartctl cannot read")
        << QStringLiteral("/dev/sdb: Unknown USB bridge [0x152d:0x0578 (0x209)]\n"
                          "Please specify device type with the -d option.\n")
        << "info" << NOT_PARSED << none;

    // The newest entry alone decides.
    QTest::newRow("first entry only") << HEADING + entry(1, "Completed without error") + u'\n'
            + entry(2, "Completed: read failure") + u'\n'
                                      << "success" << COMPLETED << OptionalLine(entry(1, "Completed without error"));
    QTest::newRow("read failure") << HEADING + entry(1, "Completed: read failure") << "fail" << READ_FAILURE
                                  << OptionalLine(entry(1, "Completed: read failure"));
    // Fits the third pattern: "Completed:" comes first, then "with" and then "error", with other
    // text allowed between them.
    QTest::newRow("completed with an error")
        << HEADING + entry(1, "Completed: unknown failure with error") << "fail" << COMPLETED_WITH_ERROR
        << OptionalLine(entry(1, "Completed: unknown failure with error"));
    QTest::newRow("aborted") << HEADING + entry(1, "Aborted by host") << "caution" << ABORTED
                             << OptionalLine(entry(1, "Aborted by host"));
    QTest::newRow("interrupted") << HEADING + entry(1, "Interrupted (host reset)") << "caution" << INTERRUPTED
                                 << OptionalLine(entry(1, "Interrupted (host reset)"));
    QTest::newRow("cancelled in lower case") << HEADING + entry(1, "cancelled by user") << "caution" << INTERRUPTED
                                             << OptionalLine(entry(1, "cancelled by user"));
    QTest::newRow("routine in progress") << HEADING + entry(1, "Self-test routine in progress") << "info" << IN_PROGRESS
                                         << OptionalLine(entry(1, "Self-test routine in progress"));
    // The colon form alone is not enough. Without "read failure" and without "with" followed by
    // "error", no row fits and the entry is reported as unrecognized.
    QTest::newRow("unrecognised status") << HEADING + entry(1, "Completed: servo/seek failure") << "info"
                                         << UNRECOGNIZED << OptionalLine(entry(1, "Completed: servo/seek failure"));
    // A SCSI drive says "Completed" alone for a test that passed.
    const QString sas_passed =
        QStringLiteral("# 1  Background short  Completed                   -     134                 - [-   -    -]");
    // Guards the bare "Completed" rule: here a comma and more words follow, so the entry must not
    // be taken for a passed test.
    const QString sas_segment =
        QStringLiteral("# 1  Background long   Completed, segment failed   3     134          123456 [0x3 0x11 0x0]");
    // None of the table's patterns fits this line, since it lacks "without error". The success
    // comes from a separate rule for a bare "Completed".
    QTest::newRow("SAS passed") << sas_passed + u'\n' << "success" << COMPLETED << OptionalLine(sas_passed);
    QTest::newRow("SAS segment failed") << sas_segment + u'\n' << "info" << UNRECOGNIZED << OptionalLine(sas_segment);
    // Fits both the aborted and the interrupted row. The tag is the same for both, so the message
    // is what shows which row was used.
    QTest::newRow("earlier row wins") << HEADING + entry(1, "Aborted, Interrupted") << "caution" << ABORTED
                                      << OptionalLine(entry(1, "Aborted, Interrupted"));
    QTest::newRow("any letter case") << HEADING + entry(1, "COMPLETED WITHOUT ERROR") << "success" << COMPLETED
                                     << OptionalLine(entry(1, "COMPLETED WITHOUT ERROR"));

    // Which lines are entries.
    QTest::newRow("digit rule without #")
        << QStringLiteral(" 0   Short   Completed without error   6699   -\n") << "success" << COMPLETED
        << OptionalLine(QStringLiteral(" 0   Short   Completed without error   6699   -"));
    // The number may follow the sign directly, as happens once it has two digits.
    QTest::newRow("# and number without blank")
        << QStringLiteral("#10  Short offline  Aborted by host\n") << "caution" << ABORTED
        << OptionalLine(QStringLiteral("#10  Short offline  Aborted by host"));
    QTest::newRow("# after white space") << QStringLiteral("\t # 1  Short offline  Aborted by host\n") << "caution"
                                         << ABORTED
                                         << OptionalLine(QStringLiteral("\t # 1  Short offline  Aborted by host"));
    // Shows how loose the digit rule is: 2023 followed by a blank makes the first line the newest
    // entry, so the read failure below it is not looked at.
    QTest::newRow("a year first is an entry")
        << QStringLiteral("2023 log of the drive\n") + entry(1, "Completed: read failure") << "info" << UNRECOGNIZED
        << OptionalLine(QStringLiteral("2023 log of the drive"));
    // A hyphen follows 2023, so this is no entry line. The search of the whole log still finds the
    // status words, which gives a success without a line.
    QTest::newRow("digits need a blank after them")
        << QStringLiteral("2023-05-01 Completed without error\n") << "success" << COMPLETED << none;
    // U+0661 is an Arabic-Indic digit that QChar::isDigit accepts. The entry rule takes ASCII
    // digits, so the verdict comes from the search of the whole log.
    QTest::newRow("digits of another script are no entry")
        << QString::fromUtf16(u"\u0661 Short offline Completed without error\n") << "success" << COMPLETED << none;
    // QChar::isSpace accepts U+00A0, but the entry rule does not, so a scan built on isSpace would
    // wrongly return a line here.
    QTest::newRow("no-break space is no blank")
        << QString::fromUtf16(u"#\u00A01 Short offline Aborted by host\n") << "caution" << ABORTED << none;
    QTest::newRow("entry line kept untrimmed, blank lines skipped")
        << QStringLiteral("\n   \n\t\n  3  Short offline  Completed without error  \t\n") << "success" << COMPLETED
        << OptionalLine(QStringLiteral("  3  Short offline  Completed without error  \t"));
    // Neither the CR nor the LF may be left on the returned line. The aborted test on the second
    // line must not change the verdict.
    QTest::newRow("CR LF ends the entry line")
        << QStringLiteral("# 1  Short offline  Completed without error\r\n# 2  Short offline  Aborted\r\n") << "success"
        << COMPLETED << OptionalLine(QStringLiteral("# 1  Short offline  Completed without error"));

    // Without an entry line the whole log is searched.
    QTest::newRow("aborted anywhere") << QStringLiteral("Self-test was ABORTED by the host.\n") << "caution" << ABORTED
                                      << none;
    QTest::newRow("In progress anywhere")
        << QStringLiteral("Self-test status: In progress\n") << "info" << IN_PROGRESS << none;
    QTest::newRow("completed with error on one line")
        << QStringLiteral("Last test: Completed: unknown failure with error\n") << "fail" << COMPLETED_WITH_ERROR
        << none;
    // The dot in the pattern does not cross a line break, so "with" and "error" on separate lines
    // do not count together.
    QTest::newRow("completed with error needs one line")
        << QStringLiteral("Last test: Completed: unknown failure with\nerror\n") << "info" << NOT_PARSED << none;
    QTest::newRow("a lone CR ends the line as well")
        << QStringLiteral("Last test: Completed: unknown failure with\rerror\n") << "info" << NOT_PARSED << none;
    // A failed try must not end the search: the first "Completed:" has no "with" or "error" on its
    // own line, and the match is found on the third.
    QTest::newRow("completed with error on a later line")
        << QStringLiteral("Completed: x\nwith\nCompleted: with error\n") << "fail" << COMPLETED_WITH_ERROR << none;
    // All three words are present, but the pattern asks for "Completed:" first.
    QTest::newRow("words out of order") << QStringLiteral("error with Completed:\n") << "info" << NOT_PARSED << none;
}

void TestSelftestStatus::rules()
{
    check_verdict();
}

// Worked out by hand from each log's lines (see tests/fixtures/NOTES.md).
void TestSelftestStatus::real_logs_data()
{
    add_verdict_columns();
    const OptionalLine none;

    QTest::newRow("completed, older test aborted")
        << fixture_text("selftest-completed.txt") << "success" << COMPLETED
        << OptionalLine("# 1  Extended offline    Completed without error       00%        50         -");
    // The expected lines keep the column blanks of the recorded log, because the parser returns
    // the line unaltered.
    QTest::newRow("read failure")
        << fixture_text("selftest-read-failure.txt") << "fail" << READ_FAILURE
        << OptionalLine("# 1  Extended offline    Completed: read failure       90%     47734         13749748");
    QTest::newRow("aborted") << fixture_text("selftest-aborted.txt") << "caution" << ABORTED
                             << OptionalLine(
                                    "# 1  Short offline       Aborted by host               20%      8878         -");
    QTest::newRow("interrupted")
        << fixture_text("selftest-interrupted.txt") << "caution" << INTERRUPTED
        << OptionalLine("# 1  Offline             Interrupted (host reset)      10%     37505         -");
    QTest::newRow("routine in progress")
        << fixture_text("selftest-routine-in-progress.txt") << "info" << IN_PROGRESS
        << OptionalLine("# 1  Short offline       Self-test routine in progress 10%     45790         -");
    QTest::newRow("none logged") << fixture_text("selftest-none-logged.txt") << "info" << NO_COMPLETED_TESTS << none;
    QTest::newRow("servo/seek failure")
        << fixture_text("selftest-servo-seek-failure.txt") << "info" << UNRECOGNIZED
        << OptionalLine("# 1  Short offline       Completed: servo/seek failure 70%     18608         0");
    // An entry that fits no row settles the verdict. Falling back to a search of the whole log
    // here would report the older read failure as the current state.
    QTest::newRow("unrecognised before a read failure")
        << fixture_text("selftest-unrecognized-before-read-failure.txt") << "info" << UNRECOGNIZED
        << OptionalLine("# 1  Short offline       Completed: handling damage??  90%      6736         0");
    // The two literals join into a single line. Its leading blank belongs to the entry and must
    // stay.
    QTest::newRow("NVMe") << fixture_text("selftest-nvme.txt") << "success" << COMPLETED
                          << OptionalLine(
                                 " 0   Extended          Completed without error                6699            -"
                                 "     -   -   -    -");
    // The expected result has no line, so nothing in this output may be taken for an entry.
    QTest::newRow("NVMe log that cannot be read")
        << fixture_text("selftest-nvme-log-read-failed.txt") << "info" << NOT_PARSED << none;
    // NVMe's words for an empty log, above a status line that says no test runs.
    QTest::newRow("NVMe without tests") << fixture_text("selftest-nvme-none-logged.txt") << "info" << NO_COMPLETED_TESTS
                                        << none;
    QTest::newRow("heading only") << fixture_text("selftest-heading-only.txt") << "info" << NOT_PARSED << none;

    // The same log with CR LF must give the same verdict and the same line, with no CR at its end.
    const QString crlf = fixture_text("selftest-read-failure.txt").replace(u'\n', QStringLiteral("\r\n"));
    QTest::newRow("read failure with CR LF")
        << crlf << "fail" << READ_FAILURE
        << OptionalLine("# 1  Extended offline    Completed: read failure       90%     47734         13749748");
}

void TestSelftestStatus::real_logs()
{
    check_verdict();
}

// These rows check the full list of entry lines, while the verdict tests see just the first one.
void TestSelftestStatus::entry_lines_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("none") << fixture_text("selftest-none-logged.txt") << QStringList();
    // section() counts from zero and includes both ends, so this keeps the first nine lines of the
    // log.
    QTest::newRow("NVMe")
        << fixture_text("selftest-nvme.txt").section(u'\n', 0, 8)
        << QStringList{
               " 0   Extended          Completed without error                6699            -     -   -   -    -",
               " 1   Short             Completed without error                6699            -     -   -   -    -"};
    // The closing sentence starts with a number and a blank, so it counts too.
    QTest::newRow("log with a closing sentence")
        << QStringLiteral(
               "# 1  Short offline  Completed: servo/seek failure 70%  18608  0\n"
               "#10  Short offline  Completed without error       00%      1  -\n"
               "\n"
               "1 of 2 failed self-tests are outdated by newer successful extended offline self-test # 3\r\n")
        << QStringList{"# 1  Short offline  Completed: servo/seek failure 70%  18608  0",
                       "#10  Short offline  Completed without error       00%      1  -",
                       "1 of 2 failed self-tests are outdated by newer successful extended offline self-test # 3"};
}

void TestSelftestStatus::entry_lines()
{
    QFETCH(QString, log);
    QFETCH(QStringList, entries);
    // Compares order, count and exact text, so a lost leading blank or a leftover CR fails the
    // row.
    QCOMPARE(selftest_entry_lines(log), entries);
}

// Every row against every line of the real logs and some awkward ones, the
// same way QRegularExpression reads its pattern (short lines, where the
// engine stays within its limits).
void TestSelftestStatus::rows_match_as_regular_expressions_data()
{
    QTest::addColumn<QString>("line");

    // Mostly near misses: a missing letter, a doubled blank, words in the wrong order, or a
    // repeated "with" that must not stop the search for "error".
    const QStringList awkward = {
        "",
        "completed:with error",
        "COMPLETED:WITH ERROR",
        "Completed: with",
        "Completed:errorwith",
        "Completed: with with error",
        "Completed Completed: read failur",
        "READ FAILURE",
        "read  failure",
        "Completed without error.",
        "Completed  without error",
        "aborted",
        "abortes",
        "interrupted",
        "Cancelled",
        "canceled",
        "in progress",
        "In  progress",
        "self-test routine in progress",
        // Caseless like the regular expression engine: long s and the Kelvin sign.
        QString::fromUtf16(u"in progre\u017Fs"),
        QString::fromUtf16(u"Completed: X \u017Fith error"),
        QString::fromUtf16(u"IN PROGRE\u212AS"),
        QString::fromUtf16(u"\u0130nterrupted"),
        QString::fromUtf16(u"\u0131nterrupted"),
        QString::fromUtf16(u"Interrupted\xD800"),
    };
    // The prefix gives even the empty line a readable row name. newRow copies the name, so the
    // temporary behind qPrintable need not outlive the statement.
    for (const QString &line : awkward)
        QTest::newRow(qPrintable(QStringLiteral("awkward: ") + line)) << line;

    const QStringList logs = {"selftest-completed.txt",
                              "selftest-read-failure.txt",
                              "selftest-aborted.txt",
                              "selftest-interrupted.txt",
                              "selftest-routine-in-progress.txt",
                              "selftest-servo-seek-failure.txt",
                              "selftest-unrecognized-before-read-failure.txt",
                              "selftest-nvme.txt",
                              "selftest-nvme-none-logged.txt"};
    for (const QString &log : logs) {
        const QStringList lines = fixture_text(log).split(u'\n');
        // The row name counts from 1 and so gives the line's place in the fixture. A final line
        // break leaves one empty last piece, which is tested too.
        for (qsizetype i = 0; i < lines.size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1:%2").arg(log).arg(i + 1))) << lines[i];
    }
}

void TestSelftestStatus::rows_match_as_regular_expressions()
{
    QFETCH(QString, line);
    // The engine refuses text with lone surrogates; compare on the same text
    // with them replaced, which cannot change what the patterns' words match.
    QString engine_text = line;
    // Replaces just the one surrogate value used in the rows. A row with a different lone
    // surrogate would need its own replacement here, or the validity check below would fail.
    engine_text.replace(QChar(0xD800), QChar::ReplacementCharacter);
    for (const SelfTestStatusPattern &row : SELFTEST_STATUS_PATTERNS) {
        // Letter case is the one option set, so the dot keeps its default meaning and stops at a
        // line feed.
        const QRegularExpression regex(row.pattern, QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = regex.match(engine_text);
        // An engine error also makes hasMatch() false, which could pass for agreement with a row
        // that does not match, so validity is checked first.
        QVERIFY(match.isValid());
        // The row gets the original line, surrogate included, while the engine saw the replaced
        // text.
        QCOMPARE(row.matches(line), match.hasMatch());
    }
}

// Built when its row runs, so only one large text is alive at a time.
void TestSelftestStatus::large_inputs_data()
{
    QTest::addColumn<MakeText>("make_log");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<OptionalLine>("line");
    const OptionalLine none;

    // Counts characters, not bytes. A QString uses two bytes for each, so such a text takes about
    // 20 MiB.
    constexpr qsizetype TEN_MIB = 10 * 1024 * 1024;
    // "Completed:" has 10 characters, so 1048576 copies make exactly TEN_MIB. The lambda needs no
    // capture because TEN_MIB is a constant expression.
    const auto many_completed = [] { return QStringLiteral("Completed:").repeated(TEN_MIB / 10); };

    // There is no "with" to find. A search that ran to the end of the line from each of the
    // 1048576 starts would take over five trillion steps.
    QTest::newRow("10 MiB line full of Completed:") << MakeText(many_completed) << "info" << NOT_PARSED << none;
    QTest::newRow("10 MiB line with with and error at its end") << MakeText([=] {
        return many_completed() + QStringLiteral(" with ") + many_completed() + QStringLiteral("error");
    }) << "fail" << COMPLETED_WITH_ERROR << none;
    // The repeated piece has 16 characters, which gives 655360 copies. Here "with" is found at
    // once from each start, and it is "error" that never comes.
    QTest::newRow("10 MiB line with withs but no error")
        << MakeText([] { return QStringLiteral("Completed: with ").repeated(TEN_MIB / 16); }) << "info" << NOT_PARSED
        << none;
    // Built ahead of the test because the expected line needs the same text. The closure and the
    // row share its data through QString's implicit sharing.
    const QString long_entry = QStringLiteral("# 1  ") + many_completed() + QStringLiteral("with error");
    QTest::newRow("10 MiB entry line") << MakeText(
        [=] { return long_entry + QStringLiteral("\n# 2  Short offline  Aborted by host\n"); })
                                       << "fail" << COMPLETED_WITH_ERROR << OptionalLine(long_entry);
    // Each line has the first two words but no "error", and the last line has nothing but "error".
    // A search that crossed line breaks would wrongly report a failed test.
    QTest::newRow("10 MiB of lines with Completed: and with")
        << MakeText([] { return QStringLiteral("Completed: with\n").repeated(TEN_MIB / 16) + QStringLiteral("error"); })
        << "info" << NOT_PARSED << none;

    const QString log = fixture_text("selftest-servo-seek-failure.txt");
    // The division rounds down and the added copy makes up for it: 1000 characters would give
    // 67108 + 1 copies, just over 64 MiB characters. The fixture must not be empty, as its size is
    // the divisor. The first entry of the first copy is the expected line.
    QTest::newRow("64 MiB log")
        << MakeText([=] { return log.repeated(64 * 1024 * 1024 / log.size() + 1); }) << "info" << UNRECOGNIZED
        << OptionalLine("# 1  Short offline       Completed: servo/seek failure 70%     18608         0");
    const QString unreadable = fixture_text("selftest-nvme-log-read-failed.txt");
    // With no entry line to stop at, the search has to go through the whole text.
    QTest::newRow("64 MiB without entry lines")
        << MakeText([=] { return unreadable.repeated(64 * 1024 * 1024 / unreadable.size() + 1); }) << "info"
        << NOT_PARSED << none;

    QTest::newRow("binary junk") << MakeText([] {
        QByteArray bytes;
        // The counter is an int because an 8-bit one could never reach 256 and the loop would not
        // end.
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
        QStringDecoder utf8(QStringDecoder::Utf8);
        // Latin-1 turns each byte into one character, NUL included, while the UTF-8 decoder puts
        // replacement characters where the bytes are not valid. Both texts are joined into one
        // log.
        return QString::fromLatin1(bytes.repeated(1000)) + QString(utf8(bytes.repeated(1000)));
    }) << "info" << NOT_PARSED << none;
    QTest::newRow("lone surrogates") << MakeText([] {
        return QString::fromUtf16(u"\xDC00\n # 1 \xD800 aborted \xDBFF\n");
    }) << "caution" << ABORTED << OptionalLine(QString::fromUtf16(u" # 1 \xD800 aborted \xDBFF"));
}

void TestSelftestStatus::large_inputs()
{
    QFETCH(MakeText, make_log);
    QFETCH(QString, tag);
    QFETCH(QString, msg);
    QFETCH(OptionalLine, line);
    // The log is a temporary that is gone after this statement, while the verdict is read below,
    // so the verdict must not refer into the text.
    const SelfTestVerdict verdict = parse_selftest_summary(make_log());
    QCOMPARE(verdict.tag, tag);
    QCOMPARE(verdict.msg, msg);
    QCOMPARE(verdict.latest_line, line);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSelftestStatus)
#include "tst_selftest_status.moc"
