#include "window/view_text.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace vellora {

namespace {

// A paragraph's user state when it goes on in the next one with no line end.
constexpr int JOINED = 1;

bool is_line_end(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
}

// Splits the paragraph at cursor; the part before it ends as state says and
// the part after keeps how the paragraph ended.
void split_paragraph(QTextCursor &cursor, int state)
{
    const int ending = cursor.block().userState();
    cursor.insertBlock();
    cursor.block().previous().setUserState(state);
    cursor.block().setUserState(ending);
}

// Whether text fits the paragraph at cursor without a split: no line of it
// longer than the limit, and no joined paragraph to keep apart from its
// line ends.
bool fits_as_is(const QTextCursor &cursor, QStringView text)
{
    if (cursor.block().userState() == JOINED)
        return false;
    qsizetype line = cursor.positionInBlock();
    for (const QChar c : text) {
        line = is_line_end(c) ? 0 : line + 1;
        if (line > VIEW_LINE_PIECE)
            return false;
    }
    return true;
}

} // namespace

void insert_view_text(QTextCursor &cursor, QStringView text, const QTextCharFormat &format)
{
    if (fits_as_is(cursor, text)) {
        cursor.insertText(text.toString(), format);
        return;
    }
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (is_line_end(c)) {
            const bool crlf = c == QLatin1Char('\r') && at + 1 < text.size() && text.at(at + 1) == QLatin1Char('\n');
            split_paragraph(cursor, -1);
            at += crlf ? 2 : 1;
            continue;
        }
        qsizetype room = VIEW_LINE_PIECE - cursor.positionInBlock();
        // Never between the halves of a surrogate pair.
        if (room <= 0 || (room == 1 && c.isHighSurrogate())) {
            split_paragraph(cursor, JOINED);
            room = VIEW_LINE_PIECE;
        }
        qsizetype end = at;
        while (end < text.size() && end - at < room && !is_line_end(text.at(end)))
            ++end;
        if (end < text.size() && end - at > 1 && text.at(end - 1).isHighSurrogate())
            --end;
        cursor.insertText(text.mid(at, end - at).toString(), format);
        at = end;
    }
}

QString view_text(const QTextDocument &document, int from, int to)
{
    // Taken apart in place: a fresh copy of a text of many megabytes costs
    // the UI thread more than reading it.
    QString text = document.toPlainText();
    if (to < 0 || to > text.size())
        to = int(text.size());
    from = qBound(0, from, to);
    // toPlainText keeps one character per position, so a joined paragraph's
    // end is the line feed at its last position.
    QChar *const chars = text.data();
    qsizetype kept = from;
    qsizetype read = from;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        const int end = block.position() + block.length() - 1;
        if (block.userState() != JOINED || end < from || end >= to)
            continue;
        std::copy(chars + read, chars + end, chars + kept);
        kept += end - read;
        read = end + 1;
    }
    std::copy(chars + read, chars + to, chars + kept);
    kept += to - read;
    text.truncate(kept);
    text.remove(0, from);
    return text;
}

ReportView::ReportView(ViewStyles styles, QWidget *parent)
    : QTextEdit(parent)
    , styles(std::move(styles))
{}

QTextCharFormat ReportView::format(const QString &style) const
{
    return styles ? styles(*this, style) : QTextCharFormat();
}

void ReportView::append_styled(const QString &text, const QString &style)
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    insert_view_text(end, text, format(style));
}

QMimeData *ReportView::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    auto *data = new QMimeData;
    data->setText(view_text(*document(), selection.selectionStart(), selection.selectionEnd()));
    return data;
}

} // namespace vellora
