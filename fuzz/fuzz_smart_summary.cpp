// A SMART report of any shape gives summary lines in their order, each line
// after the four topics of a known kind with the style of that kind.
#include "fuzz_input.h"
#include "readers/report_summary.h"

#include <QStringList>

namespace {

using vellora::fuzz::broken;

// The lines after the four topics, in their order: how each begins and the
// style its wording calls for.
int condition_kind(const QString &text)
{
    // Paired by index with KINDS below: a new wording needs an entry at the same position in both
    // lists.
    static const QStringList STARTS = {
        QStringLiteral("Sectors waiting to be remapped: "),
        QStringLiteral("Sectors the drive's own scan could not read: "),
        QStringLiteral("Read errors the drive could not correct: "),
        QStringLiteral("Cable or connection errors: "),
        QStringLiteral("Critical warning from the drive: "),
        QStringLiteral("Wear: "),
        QStringLiteral("Spare blocks: "),
        QStringLiteral("Media errors: "),
        QStringLiteral("No media errors recorded."),
        QStringLiteral("Below the drive's own warning limit of "),
        QStringLiteral("At or above the drive's own warning limit of "),
        QStringLiteral("Written so far: "),
    };
    // Kinds 7 and 8 appear twice because their two wordings are alternatives. The caller wants
    // strictly rising kinds, so a summary with both "Media errors: " and "No media errors
    // recorded." is refused.
    static const QList<int> KINDS = {0, 1, 2, 3, 4, 5, 6, 7, 7, 8, 8, 9};
    for (qsizetype i = 0; i < STARTS.size(); ++i) {
        if (text.startsWith(STARTS[i]))
            return KINDS[i];
    }
    broken("a styled line of no known kind");
}

// The style is worked out from the wording alone, independently of the reader. A wear line can end
// up in any of three: fail when past its rated life, caution when nearing the end, and otherwise
// the empty string, which stands for a plain line.
QString expected_style(const QString &text)
{
    const QString fail = QStringLiteral("fail");
    if (text.startsWith(QLatin1String("Sectors ")) || text.startsWith(QLatin1String("Read errors "))
        || text.startsWith(QLatin1String("Critical warning")) || text.startsWith(QLatin1String("Media errors: "))
        || text.startsWith(QLatin1String("At or above")) || text.contains(QLatin1String("past its rated life"))
        || text.contains(QLatin1String("at or below the drive's limit")))
        return fail;
    if (text.contains(QLatin1String("nearing the end of its rated life"))
        || text.startsWith(QLatin1String("Cable or connection errors: ")))
        return QStringLiteral("caution");
    return QString();
}

// "Media errors: 384 – ...": the count without separators.
void check_media_errors(const QString &text)
{
    if (!text.startsWith(QLatin1String("Media errors: ")))
        return;
    // mid(14) skips "Media errors: " and the section ends at the next space, giving "384" in the
    // example above. A count of "1,024" fails on its comma, and a leading 0 is refused too, so
    // zero errors cannot be reported in this form.
    const QString count = text.mid(14).section(QLatin1Char(' '), 0, 0);
    if (count.isEmpty() || count.startsWith(QLatin1Char('0')))
        broken("media error count that is not a plain positive number");
    for (const QChar c : count) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            broken("media error count that is not a plain positive number");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString report = vellora::fuzz::input_text(data, size);
    const QList<vellora::SummaryLine> lines = vellora::smart_summary_lines(report);
    QStringList texts;
    int temperature_lines = 0;
    int health_lines = 0;
    bool temperature_found = false;
    // Starts below the lowest kind, 0, so it also tells whether one of the drive's own lines has
    // been seen yet.
    int last_kind = -1;
    for (const vellora::SummaryLine &line : lines) {
        texts << line.text;
        if (line.text.isEmpty() || line.text.contains(QLatin1Char('\n')) || line.text.contains(QLatin1Char('\r')))
            broken("empty line or line break inside a line");
        if (line.text.startsWith(QLatin1String("Drive temperature: ")))
            temperature_found = true;
        if (line.text.startsWith(QLatin1String("Drive temperature: "))
            || line.text == QLatin1String("Temperature data not found in SMART output."))
            ++temperature_lines;
        if (line.text.startsWith(QLatin1String("SMART firmware check: ")))
            ++health_lines;
        // A missing style marks a line of the four topics. An empty style is still a style, so
        // plain lines such as "Written so far: " go on to the checks below.
        if (!line.style) {
            if (last_kind >= 0)
                broken("a line of the four topics after the drive's own lines");
            continue;
        }
        const int kind = condition_kind(line.text);
        // Equality is refused as well, which catches repeats: 6 then 7 passes, 7 then 7 or 8 then
        // 7 does not. Gaps are fine, as a report need not yield every kind.
        if (kind <= last_kind)
            broken("drive's own lines repeated or out of order");
        last_kind = kind;
        if (*line.style != expected_style(line.text))
            broken("a line in a style its kind does not have");
        // The flag is final by this point, because a topic line after a styled one has already
        // been refused above.
        if (kind == 8 && !temperature_found)
            broken("temperature limit without a temperature");
        check_media_errors(line.text);
    }
    // Holds for an empty report too: without a reading, the "not found" line has to take the place
    // of the temperature.
    if (temperature_lines != 1)
        broken("not exactly one temperature line");
    if (health_lines > 1)
        broken("more than one health line");
    // Checked in one direction only: a health line needs one of these two phrases in the report,
    // but a phrase without a health line is accepted.
    if (health_lines == 1 && !report.contains(QLatin1String("SMART overall-health self-assessment test result:"))
        && !report.contains(QLatin1String("SMART Health Status:")))
        broken("health line without a verdict line");
    // Ties the plain-text summary to the styled one, so the two forms cannot drift apart in
    // wording, order or line breaks.
    if (vellora::interpret_smart_summary(report) != texts.join(QLatin1Char('\n')))
        broken("summary text that differs from its lines");
    return 0;
}
