#pragma once

#include <QStringView>

namespace vellora {

// Tool output is read with ASCII notions of white space and digits: a blank or
// a digit from another script is ordinary text.
constexpr bool is_ascii_space(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r'); // tab, LF, VT, FF, CR
}

constexpr bool is_ascii_digit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Walks the lines of a text. Lines end at "\n", "\r\n" or "\r"; a final line
// break does not start a further line, so "" has no lines and "a\n" has one.
class LineReader {
public:
    explicit LineReader(QStringView text)
        : text(text)
    {}

    // The next line, without its line break; false when none is left.
    bool next(QStringView &line);

private:
    QStringView text;
    qsizetype pos = 0;
};

// The line of text that holds the character at pos.
QStringView line_at(QStringView text, qsizetype pos);

// Where part, a slice of text, ends, as an offset into text.
inline qsizetype end_offset(QStringView text, QStringView part)
{
    return part.utf16() - text.utf16() + part.size();
}

// The first occurrence of word in text at or after from, or -1. Letter case
// is ignored the way a case-insensitive regular expression search ignores
// it: besides the other case of an ASCII letter, the Kelvin sign matches k
// and the long s matches s. word is ASCII in lower case.
qsizetype find_caseless(QStringView text, QStringView word, qsizetype from = 0);

bool contains_ascii_digit(QStringView text);

// Leading white space removed.
QStringView trimmed_start(QStringView text);

// Trailing white space removed.
QStringView trimmed_end(QStringView text);

// The last piece of line after splitting it at runs of white space; empty for
// a blank line.
QStringView last_field(QStringView line);

} // namespace vellora
