#include "window/posting.h"
#include "window/view_text.h"

#include <QTextCursor>

#include <memory>

namespace vellora {

namespace {

// A long text goes into a view a piece per event-loop turn: one insert of a
// report of a few megabytes holds the window still for over a second, and a
// piece of one long line costs the views about 1 ms per 1000 characters.
constexpr qsizetype APPEND_PIECE = 16 * 1024;

// Where the piece starting at from ends: after a line feed when one is in
// reach, and never between the halves of a surrogate pair or of a CR LF.
qsizetype piece_end(const QString &text, qsizetype from)
{
    const qsizetype limit = from + APPEND_PIECE;
    if (limit >= text.size())
        return text.size();
    // Only within the piece: a search back over the whole text would cost a
    // long line's every turn more than the piece itself.
    const qsizetype feed = QStringView(text).mid(from, limit - from).lastIndexOf(QLatin1Char('\n'));
    if (feed >= 0)
        return from + feed + 1;
    const QChar last = text.at(limit - 1);
    return last.isHighSurrogate() || last == QLatin1Char('\r') ? limit - 1 : limit;
}

// The rest of a text still going into a view.
struct PendingText {
    QTextCursor cursor;   // at the end of what went in so far; text others append lands after it
    int end_position = 0; // where cursor must still be for the view to hold this text
    QTextCharFormat format;
    QString text;
    qsizetype done = 0;
};

void append_next_piece(ReportView &view, const std::shared_ptr<PendingText> &pending)
{
    // Moved only when the view was cleared since: by the user or by a newer
    // report, whose text must not get this one's tail.
    if (pending->cursor.position() != pending->end_position)
        return;
    const qsizetype end = piece_end(pending->text, pending->done);
    // A cursor of its own: one that keeps its place would insert the lines in
    // reverse.
    QTextCursor writer(pending->cursor.document());
    writer.setPosition(pending->end_position);
    insert_view_text(writer, QStringView(pending->text).mid(pending->done, end - pending->done), pending->format);
    pending->end_position = writer.position();
    pending->cursor.setPosition(pending->end_position);
    pending->done = end;
    if (end < pending->text.size())
        post_to(QPointer<ReportView>(&view), [pending](ReportView &v) { append_next_piece(v, pending); });
}

} // namespace

void ReportView::append_in_pieces(const QString &text, const QString &style)
{
    const qsizetype first_end = piece_end(text, 0);
    append_styled(text.left(first_end), style);
    if (first_end == text.size())
        return;
    auto pending = std::make_shared<PendingText>();
    pending->cursor = QTextCursor(document());
    pending->cursor.movePosition(QTextCursor::End);
    pending->cursor.setKeepPositionOnInsert(true);
    pending->end_position = pending->cursor.position();
    pending->format = format(style);
    pending->text = text;
    pending->done = first_end;
    post_to(QPointer<ReportView>(this), [pending](ReportView &view) { append_next_piece(view, pending); });
}

} // namespace vellora
