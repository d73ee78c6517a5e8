/*
 * Looks through smartctl's answer for the first line with the standby wording and returns a copy
 * of the mode it names.
 */
#include "readers/standby_answer.h"

#include "readers/text_scan.h"

namespace vellora {

std::optional<QString> standby_mode(QStringView answer)
{
    static constexpr QStringView PREFIX = u"Device is in ";
    static constexpr QStringView SUFFIX = u" mode, exit(3)";
    LineReader lines(answer);
    QStringView line;
    while (lines.next(line)) {
        const QStringView text = trimmed_end(line);
        // The size test refuses "Device is in mode, exit(3)", where prefix and suffix share one
        // blank.
        if (text.startsWith(PREFIX) && text.endsWith(SUFFIX) && text.size() > PREFIX.size() + SUFFIX.size())
            return text.mid(PREFIX.size(), text.size() - PREFIX.size() - SUFFIX.size()).toString();
    }
    return std::nullopt;
}

} // namespace vellora
