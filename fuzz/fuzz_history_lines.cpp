// Two SMART reports of any shape, a day apart, compared as the history
// compares a report with its baseline: the lines keep their promises.
// The input is the earlier report, a form feed, then the later one.
#include "fuzz_input.h"
#include "readers/drive_record.h"
#include "readers/history_lines.h"

using vellora::fuzz::broken;

namespace {

const QString SERIAL = QStringLiteral("Serial Number:    FUZZ0001\n");

void check(const QList<vellora::StyledLine> &lines)
{
    for (const vellora::StyledLine &line : lines) {
        if (line.text.isEmpty() || line.text.contains(QLatin1Char('\n')))
            broken("an empty history line or one with a line break");
        if (!line.style.isEmpty() && line.style != QLatin1String("fail") && line.style != QLatin1String("caution"))
            broken("a history line in an unknown style");
        const bool alone = line.text.startsWith(QLatin1String("No change")) || line.text.startsWith(QLatin1String("First check"))
            || line.text.startsWith(QLatin1String("No earlier check")) || line.text.contains(QLatin1String("power-on hours"));
        if (alone && lines.size() != 1)
            broken("a line that stands alone beside others");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = vellora::fuzz::input_text(data, size);
    const qsizetype split = input.indexOf(QLatin1Char('\f'));
    const QString earlier = split < 0 ? input : input.left(split);
    const QString later = split < 0 ? input : input.mid(split + 1);
    const QDateTime taken(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    const auto before = vellora::drive_record(SERIAL + earlier, taken);
    const auto after = vellora::drive_record(SERIAL + later, taken.addDays(1));
    if (!before || !after)
        broken("no record for a real serial");
    vellora::EarlierChecks checks;
    checks.any = true;
    if (vellora::has_counters(*before))
        checks.baseline = before;
    check(vellora::history_lines(checks, *after));
    check(vellora::history_lines({}, *after));
    // Either way round.
    checks.baseline = vellora::has_counters(*after) ? after : std::nullopt;
    if (checks.baseline)
        check(vellora::history_lines(checks, *before));
    return 0;
}
