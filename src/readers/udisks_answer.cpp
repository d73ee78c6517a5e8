#include "readers/udisks_answer.h"

#include "readers/text_scan.h"

namespace vellora {

namespace {

constexpr QStringView SUDO_PROMPT = u"[sudo] password for ";
constexpr QStringView DBUS_ERROR = u"GDBus.Error:";

// "(udisksctl:4242): GLib-GIO-CRITICAL **: 10:12:01.234: g_dbus_proxy_get_name: assertion ... failed"
bool is_glib_log_line(QStringView line)
{
    return line.startsWith(u'(') && line.contains(u"): ") && line.contains(u" **: ");
}

// sudo prints its prompt without a line end, so the answer follows it on
// the same line.
QStringView without_prompt(QStringView line)
{
    if (!line.startsWith(SUDO_PROMPT))
        return line;
    const qsizetype colon = line.indexOf(u": ", SUDO_PROMPT.size());
    return colon < 0 ? QStringView() : line.sliced(colon + 2);
}

// "Error unmounting X: GDBus.Error:org.freedesktop.UDisks2.Error.DeviceBusy: Error unmounting X: target is busy"
QString without_dbus_name(QStringView line)
{
    const qsizetype at = line.indexOf(DBUS_ERROR);
    if (at < 0)
        return line.toString();
    QStringView lead = trimmed_end(line.first(at));
    if (lead.endsWith(u':'))
        lead.chop(1);
    const qsizetype name_end = line.indexOf(u": ", at);
    if (name_end < 0)
        return lead.toString();
    // The message mostly repeats what came before the error name.
    const QStringView message = line.sliced(name_end + 2);
    if (lead.isEmpty() || message.startsWith(lead))
        return message.toString();
    return lead.toString() + QStringLiteral(": ") + message.toString();
}

} // namespace

QString udisks_reason(const QString &answer)
{
    LineReader lines(answer);
    QStringView line;
    while (lines.next(line)) {
        line = trimmed_end(trimmed_start(without_prompt(line)));
        if (line.isEmpty() || is_glib_log_line(line))
            continue;
        return without_dbus_name(line);
    }
    return {};
}

bool udisks_busy(const QString &answer)
{
    return answer.contains(u"UDisks2.Error.DeviceBusy") || answer.contains(u"target is busy");
}

} // namespace vellora
