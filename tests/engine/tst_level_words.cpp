// The overall line of each level, with the reason that decided it.
#include "engine/level_words.h"

#include <QTest>

using namespace vellora;

// Makes Assessment known to Qt's meta-type system, so that addColumn, newRow and QFETCH can carry
// it through the data table. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Assessment)

class TestLevelWords : public QObject {
    Q_OBJECT

private slots:
    void overall_line_data();
    void overall_line();
};

void TestLevelWords::overall_line_data()
{
    QTest::addColumn<Assessment>("assessment");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("style");

    using K = ReasonKind;
    QTest::newRow("good") << Assessment{DriveLevel::good, {}}
                          << QString::fromUtf16(u"Overall: Good \u2013 no warning signs.") << "success";
    // An empty style goes with the levels that pass no judgement, here and in the asleep row.
    QTest::newRow("unknown") << Assessment{DriveLevel::unknown, {}}
                             << QString::fromUtf16(u"Overall: Unknown \u2013 no health verdict from the drive.") << "";
    QTest::newRow("asleep") << Assessment{DriveLevel::asleep, {}}
                            << QString::fromUtf16(u"Overall: Asleep \u2013 not woken.") << "";
    // Two reasons are given, and only the first reaches the line: 16 pending sectors are named,
    // the 1208 reallocated ones are not. The order of the reasons therefore decides the text.
    QTest::newRow("replace names its first reason")
        << Assessment{DriveLevel::replace, {{K::pending, 16, {}}, {K::reallocated, 1208, {}}}}
        << QString::fromUtf16(u"Overall: Replace \u2013 16 sectors waiting to be remapped.") << "fail";
    QTest::newRow("one sector") << Assessment{DriveLevel::watch, {{K::reallocated, 1, {}}}}
                                << QString::fromUtf16(u"Overall: Watch \u2013 1 reallocated sector.") << "caution";
    QTest::newRow("many sectors") << Assessment{DriveLevel::watch, {{K::reallocated, 1208, {}}}}
                                  << QString::fromUtf16(u"Overall: Watch \u2013 1208 reallocated sectors.")
                                  << "caution";
    // The 105 of the reason does not appear in the words, unlike the sector counts above.
    QTest::newRow("worn out") << Assessment{DriveLevel::replace, {{K::worn_out, 105, {}}}}
                              << QString::fromUtf16(u"Overall: Replace \u2013 wear past the rated life.") << "fail";
    // Of the two numbers, only the 61 is shown; the 56 stays out of the line.
    QTest::newRow("hot") << Assessment{DriveLevel::watch, {{K::temperature_high, 61, 56}}}
                         << QString::fromUtf16(u"Overall: Watch \u2013 running hot at 61 \u00B0C.") << "caution";
}

void TestLevelWords::overall_line()
{
    QFETCH(Assessment, assessment);
    QFETCH(QString, text);
    QFETCH(QString, style);
    // The qualification is needed: inside this method a plain overall_line would find the test
    // slot of the same name.
    const StyledLine line = vellora::overall_line(assessment);
    QCOMPARE(line.text, text);
    QCOMPARE(line.style, style);
}

QTEST_GUILESS_MAIN(TestLevelWords)
#include "tst_level_words.moc"
