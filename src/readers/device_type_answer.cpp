#include "readers/device_type_answer.h"

#include "readers/text_scan.h"

#include <algorithm>

namespace vellora {

namespace {

const QString AMBIGUOUS = QStringLiteral("type is ambiguous: '");
const QString OR = QStringLiteral("' or '");
constexpr QStringView SECTION_HEADING = u"=== START OF";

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

// "... type is ambiguous: 'sat' or 'sntjmicron'" gives sat and sntjmicron;
// a part that is no type drops out alone.
QStringList ambiguous_pair(QStringView message, qsizetype at)
{
    const qsizetype first = at + AMBIGUOUS.size();
    const qsizetype first_end = message.indexOf(OR, first);
    if (first_end < 0)
        return {};
    const qsizetype second = first_end + OR.size();
    const qsizetype second_end = message.indexOf(u'\'', second);
    if (second_end < 0)
        return {};
    QStringList types;
    for (const QStringView type :
         {message.sliced(first, first_end - first), message.sliced(second, second_end - second)}) {
        if (is_device_type(type))
            types << type.toString();
    }
    return types;
}

// smartctl's own messages about dev: the lines before its first section
// heading that begin with "{dev}: ". The drive's identity, which its maker
// writes, comes only after a heading.
QString own_messages(QStringView answer, QStringView dev)
{
    QString messages;
    LineReader lines(answer);
    QStringView line;
    while (lines.next(line)) {
        if (line.startsWith(SECTION_HEADING))
            break;
        if (line.startsWith(dev) && line.sliced(dev.size()).startsWith(u": ")) {
            messages += line;
            messages += u'\n';
        }
    }
    return messages;
}

} // namespace

TypeAnswer read_type_answer(QStringView answer, QStringView dev)
{
    const QString messages = own_messages(answer, dev);
    if (messages.contains(QLatin1String("Unsupported USB bridge")))
        return {TypeComplaint::unsupported_bridge, {}};
    if (messages.contains(QLatin1String("Unknown USB bridge")))
        return {TypeComplaint::unknown_bridge, {QStringLiteral("sat")}};
    if (const qsizetype at = messages.indexOf(AMBIGUOUS); at >= 0)
        return {TypeComplaint::ambiguous_bridge, ambiguous_pair(messages, at)};
    if (messages.contains(QLatin1String("Unable to detect device type")))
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
