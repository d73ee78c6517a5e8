#include "readers/device_type_answer.h"

#include <algorithm>

namespace vellora {

namespace {

const QString AMBIGUOUS = QStringLiteral("type is ambiguous: '");
const QString OR = QStringLiteral("' or '");

// A type becomes an argument of smartctl run as root: only the characters
// its types are made of, and never an option.
bool is_device_type(QStringView text)
{
    return !text.isEmpty() && text.front() != u'-' && std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u','
            || u == u'_' || u == u'-' || u == u'+';
    });
}

// "... type is ambiguous: 'sat' or 'sntjmicron'" gives sat and sntjmicron.
QStringList ambiguous_pair(QStringView answer, qsizetype at)
{
    const qsizetype first = at + AMBIGUOUS.size();
    const qsizetype first_end = answer.indexOf(OR, first);
    if (first_end < 0)
        return {};
    const qsizetype second = first_end + OR.size();
    const qsizetype second_end = answer.indexOf(u'\'', second);
    if (second_end < 0)
        return {};
    const QStringView a = answer.sliced(first, first_end - first);
    const QStringView b = answer.sliced(second, second_end - second);
    if (!is_device_type(a) || !is_device_type(b))
        return {};
    return {a.toString(), b.toString()};
}

} // namespace

TypeAnswer read_type_answer(QStringView answer)
{
    if (answer.contains(QLatin1String("Unsupported USB bridge")))
        return {TypeComplaint::unsupported_bridge, {}};
    if (answer.contains(QLatin1String("Unknown USB bridge")))
        return {TypeComplaint::unknown_bridge, {QStringLiteral("sat")}};
    if (const qsizetype at = answer.indexOf(AMBIGUOUS); at >= 0)
        return {TypeComplaint::ambiguous_bridge, ambiguous_pair(answer, at)};
    if (answer.contains(QLatin1String("Unable to detect device type")))
        return {TypeComplaint::undetectable, {}};
    return {};
}

bool retry_accepted(QStringView answer)
{
    return answer.contains(QLatin1String("=== START OF INFORMATION SECTION ==="))
        && !answer.contains(QLatin1String("Read Device Identity failed"));
}

QString adapter_drive_kind(const QString &type)
{
    if (type == QLatin1String("sat"))
        return QStringLiteral("SATA");
    for (const char *nvme : {"sntjmicron", "sntasmedia", "sntrealtek"}) {
        if (type == QLatin1String(nvme))
            return QStringLiteral("NVMe");
    }
    return type;
}

} // namespace vellora
