#include "readers/labelled_line.h"

#include "readers/text_scan.h"

namespace vellora {

namespace {

constexpr bool is_line_break(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

// Whether only white space stands between the start of its line and pos.
bool starts_its_line(const char16_t *chars, qsizetype pos)
{
    while (pos > 0 && !is_line_break(chars[pos - 1])) {
        if (!is_ascii_space(chars[pos - 1]))
            return false;
        --pos;
    }
    return true;
}

} // namespace

// A label found inside a line is skipped with the rest of its line: any later
// hit there has the first one before it, so a long line is crossed once.
std::optional<LabelledLine> find_labelled_line(QStringView text, QStringView label, qsizetype from)
{
    const char16_t *const chars = text.utf16();
    qsizetype at;
    while ((at = text.indexOf(label, from)) >= 0) {
        qsizetype end = at + label.size();
        while (end < text.size() && !is_line_break(chars[end]))
            ++end;
        if (starts_its_line(chars, at)) {
            const QStringView rest = text.sliced(at + label.size(), end - at - label.size());
            return LabelledLine{trimmed_end(trimmed_start(rest)), end};
        }
        from = end;
    }
    return std::nullopt;
}

std::optional<LabelledLine> first_labelled_line(QStringView text, std::initializer_list<QStringView> labels)
{
    std::optional<LabelledLine> first;
    for (const QStringView label : labels) {
        const auto found = find_labelled_line(text, label);
        if (found && (!first || found->end < first->end))
            first = found;
    }
    return first;
}

} // namespace vellora
