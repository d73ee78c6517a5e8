/*
 * Checks two low-level text scans: splitting a text into lines, and finding the digits of a raw
 * value column in a report line. The line test drains a LineReader and compares the collected
 * lines with a handwritten list. The column test has no handwritten results; it runs
 * raw_column_digits and an equivalent regular expression on the same line and requires the same
 * answer. Its rows come from awkward strings and from the lines of recorded reports.
 */
#include "readers/temperature_field.h"
#include "readers/text_scan.h"

#include "support/fake_tools.h"

#include <QRegularExpression>
#include <QTest>

using namespace vellora;

class TestTextScan : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void raw_column_as_regular_expression_data();
    void raw_column_as_regular_expression();
};

// The rows fix two rules: LF, CR and CR LF each end a line, and a break at the very end does not
// open another, empty line.
void TestTextScan::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one line") << QStringLiteral("a") << QStringList{"a"};
    QTest::newRow("final LF starts no line") << QStringLiteral("a\n") << QStringList{"a"};
    // The second LF ends an empty line, so the blank line counts although nothing follows it.
    QTest::newRow("blank line before the end") << QStringLiteral("a\n\n") << QStringList{"a", ""};
    QTest::newRow("only a line break") << QStringLiteral("\r\n") << QStringList{""};
    QTest::newRow("CR LF is one break") << QStringLiteral("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("CR alone") << QStringLiteral("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringList{"a", "", "b"};
    // The first CR ends "a", and the CR LF pair after it ends an empty line.
    QTest::newRow("CR CR LF") << QStringLiteral("a\r\r\nb") << QStringList{"a", "", "b"};
    // Form feed, U+0085 and U+2028 are breaks to some Unicode-aware splitters, but here they stay
    // inside the line.
    QTest::newRow("other breaks stay in the line")
        << QString::fromUtf16(u"a\u2028b\u0085c\fd") << QStringList{QString::fromUtf16(u"a\u2028b\u0085c\fd")};
}

void TestTextScan::lines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QStringList actual;
    LineReader reader(text);
    QStringView line;
    // The view is refilled on each call, so its text is copied before the next one.
    while (reader.next(line))
        actual << line.toString();
    QCOMPARE(actual, expected);
}

// The hand-written scan against the pattern it stands for, on short lines
// where the regular expression engine stays within its limits.
void TestTextScan::raw_column_as_regular_expression_data()
{
    QTest::addColumn<QString>("line");

    // Several lines need a second try. In "- 12 - 34" the 12 is followed by another dash, so the
    // scan must go on and return 34. "In_the_Past 3" fits through "Past" alone, while "past 5"
    // fits nothing because letter case counts.
    const QStringList awkward = {
        "",
        "-",
        "- ",
        "-1",
        "- 1",
        "-  1(",
        "- 1 (",
        "- 1 x",
        "- 1x (",
        "-- 1",
        "- - 1",
        "-\t7\t",
        "- 12 - 34",
        "- 12 x - 34 (",
        "-\v5\f",
        "- 007",
        "1 - 2 - 3",
        "x-  9  ",
        "- 9)(",
        QString::fromUtf16(u"- \u0664\u0665"),
        QString::fromUtf16(u"-\u00A045"),
        QString::fromUtf16(u"- 45\u00A0"),
        QString::fromUtf16(u"\u2212 45"),
        "Past 28 (6 31 35 23 0)",
        "In_the_past 45 (0 120 46 45)",
        "FAILING_NOW 90",
        "NOW  60 (Min/Max 32/74)",
        "past 5",
        "Pas 5",
        "PastNOW 5",
        "xNOW 7 (",
        "NOW7",
        "In_the_Past 3",
        "- x Past 9",
        "FAILING_NOW - 5 x NOW 6",
    };
    for (const QString &line : awkward)
        QTest::newRow(qPrintable(QStringLiteral("awkward: ") + line)) << line;

    const QStringList reports = {"report-ata-hdd-passed-over-30000h.txt",
                                 "report-ata-hdd-reallocated.txt",
                                 "report-ata-hdd-when-failed-column-passed.txt",
                                 "report-ssd-negative-raw-temperature.txt",
                                 "report-ssd-past-column-temperature.txt",
                                 "report-ssd-raw-temperature-over-80.txt",
                                 "report-nvme.txt",
                                 "report-ssd-now-column-temperature.txt",
                                 "report-ata-hdd-in-the-past-temperature.txt",
                                 "report-ata-hdd-past-temperature-with-zero-remark.txt"};
    for (const QString &report : reports) {
        // Splitting at LF alone leaves a possible CR on the line, which both scans have to accept
        // as trailing white space.
        const QStringList lines = QString::fromUtf8(test::fixture("smartctl/" + report)).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1:%2").arg(report).arg(i + 1))) << lines[i];
    }
}

void TestTextScan::raw_column_as_regular_expression()
{
    QFETCH(QString, line);
    // Static, so the pattern is compiled once and not again for each row.
    static const QRegularExpression pattern(QStringLiteral(
        "(?:-|In_the_past|FAILING_NOW|Past|NOW)[ \\t\\n\\v\\f\\r]+([0-9]+)[ \\t\\n\\v\\f\\r]*(?:\\(|$)"));
    const QRegularExpressionMatch match = pattern.match(line);
    // A match that hit an engine limit would look like no match, so it must not count as
    // agreement.
    QVERIFY(match.isValid());
    // The result is a view, so the string it was taken from has to stay alive until the last
    // comparison.
    const std::optional<QStringView> digits = raw_column_digits(line);
    QCOMPARE(digits.has_value(), match.hasMatch());
    // When neither side finds digits, the check above has said everything, and an empty optional
    // must not be dereferenced. The digits are compared as text, so "007" keeps its zeros.
    if (digits)
        QCOMPARE(digits->toString(), match.captured(1));
}

QTEST_GUILESS_MAIN(TestTextScan)
#include "tst_text_scan.moc"
