/*
 * Checks that the colours the styling functions pick stay readable on light and dark palettes.
 * Each test builds small palettes from a window and a base colour, asks a styling function for its
 * colours and measures them with contrast_ratio. Where the result is fixed, as for verdicts on
 * light palettes, the exact colour is compared; elsewhere only properties such as contrast, hue
 * and lightness are, so shades may change within those bounds.
 */
#include "widgets/contrast.h"
#include "window/styles.h"

#include <QTest>

namespace vellora {

namespace {

QPalette palette_of(const char *window, const char *base)
{
    // Only Window and Base are set. The other roles keep the default palette's values, so a colour
    // function reading another role would get the same value on the dark and light palettes here.
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(QLatin1String(window)));
    palette.setColor(QPalette::Base, QColor(QLatin1String(base)));
    return palette;
}

} // namespace

// The verdict colours on light and dark palettes.
class TestThemeColours : public QObject {
    Q_OBJECT

private slots:
    void contrast_of_known_pairs()
    {
        // Black on white is the largest ratio there is, 21:1. Scaling by 100 and rounding compares
        // it to two decimals, free of floating-point noise.
        QCOMPARE(qRound(contrast_ratio(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(contrast_ratio(Qt::white, Qt::white), 1.0);
    }

    void verdict_colours_data()
    {
        // The light column serves twice: as the exact colour on light palettes, and as the
        // reference for hue and lightness on dark ones.
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("light");
        QTest::newRow("success") << "success"
                                 << "#156d22";
        QTest::newRow("fail") << "fail"
                              << "#a31212";
        QTest::newRow("caution") << "caution"
                                 << "#8a6d00";
        QTest::newRow("info") << "info"
                              << "#2d4f8a";
    }

    void verdict_colours()
    {
        QFETCH(QString, tag);
        QFETCH(QString, light);

        for (const QPalette &palette : {palette_of("#efefef", "#ffffff"), palette_of("#ffffff", "#f5f5f5")})
            QCOMPARE(analysis_style(tag, palette).foreground().color(), QColor(light));

        for (const QPalette &palette : {palette_of("#353535", "#2a2a2a"), palette_of("#202020", "#000000"),
                                        palette_of("#3c3f41", "#2b2b2b"), palette_of("#7a7a7a", "#404040")}) {
            // Verdict text is measured against Base, not Window. The last palette, with a mid-grey
            // window over a darker base, tells the two apart.
            const QColor base = palette.color(QPalette::Base);
            const QColor shown = analysis_style(tag, palette).foreground().color();
            QVERIFY2(contrast_ratio(shown, base) >= VERDICT_CONTRAST,
                     qPrintable(shown.name() + QStringLiteral(" on ") + base.name()));
            QVERIFY(shown.lightnessF() > QColor(light).lightnessF());
            // Lightening may move the hue by up to 2 degrees, which leaves room for rounding to
            // whole colour channels. For #a31212, whose hue is 0, a shown hue of 2 passes and 3
            // does not.
            QVERIFY(qAbs(shown.hslHue() - QColor(light).hslHue()) <= 2);
        }
    }

    // Every styled button stands out from the window by 3:1 (fill or frame),
    // its text from its fill by 4.5:1, and its states look different.
    void buttons_stand_out_data()
    {
        QTest::addColumn<QString>("style");
        QTest::newRow("Save") << "Auth.TButton";
        QTest::newRow("action") << "Action.TButton";
        QTest::newRow("Clear Fields") << "ClearFields";
    }

    void buttons_stand_out()
    {
        QFETCH(QString, style);
        for (const QPalette &palette :
             {palette_of("#efefef", "#ffffff"), palette_of("#ffffff", "#f5f5f5"), palette_of("#353535", "#2a2a2a"),
              palette_of("#202020", "#000000"), palette_of("#3c3f41", "#2b2b2b")}) {
            const QColor window = palette.color(QPalette::Window);
            const ButtonColours c = button_colours(style, palette);
            const QString where = style + QStringLiteral(" on ") + window.name();
            for (const QColor &fill : {c.background, c.hover}) {
                // The larger ratio counts, so a fill close to the window colour passes as long as
                // its border reaches 3:1. The hover fill is judged with the same border.
                const double stands_out = qMax(contrast_ratio(fill, window), contrast_ratio(c.border, window));
                QVERIFY2(stands_out >= 3.0, qPrintable(where));
                QVERIFY2(contrast_ratio(c.text, fill) >= VERDICT_CONTRAST, qPrintable(where));
            }
            QVERIFY2(c.hover != c.background, qPrintable(where));
            QVERIFY2(c.disabled_background != c.background && c.disabled_text != c.text, qPrintable(where));
            // Without a :disabled rule in the sheet, the disabled colours checked above would not
            // reach the button.
            QVERIFY(button_style_sheet(style, palette).contains(QLatin1String(":disabled")));
        }
    }

    void progress_trough_stands_out()
    {
        for (const QPalette &palette :
             {palette_of("#efefef", "#ffffff"), palette_of("#353535", "#2a2a2a"), palette_of("#202020", "#000000")}) {
            QVERIFY(contrast_ratio(progress_frame_colour(palette), palette.color(QPalette::Window)) >= 3.0);
            // Ties the measured colour to the sheet: a frame colour with enough contrast is no use
            // if the sheet draws another one.
            QVERIFY(progress_style_sheet(palette).contains(progress_frame_colour(palette).name()));
        }
    }

    // Pale backgrounds with black text read on any palette.
    void smart_highlights_stay_pale()
    {
        for (const char *tag : {"success", "fail", "caution"}) {
            // smart_style takes no palette, so the format has to carry both colours itself; black
            // text without its own background would vanish on a dark base.
            const QTextCharFormat format = smart_style(QLatin1String(tag));
            QCOMPARE(format.foreground().color(), QColor(Qt::black));
            QVERIFY(format.background().color().lightnessF() > 0.8);
            QVERIFY(contrast_ratio(format.foreground().color(), format.background().color()) >= VERDICT_CONTRAST);
        }
    }
};

} // namespace vellora

QTEST_MAIN(vellora::TestThemeColours)
#include "tst_theme_colours.moc"
