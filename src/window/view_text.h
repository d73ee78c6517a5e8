#pragma once

#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <QTextEdit>

#include <functional>

class QTextCursor;
class QTextDocument;

namespace vellora {

// A view lays out each of its paragraphs whole, and a single line of one
// megabyte holds the window still for most of a second. So a view holds a
// longer line as several paragraphs of at most this many characters, marked
// as joined, and the text is made whole again wherever it leaves the view.
constexpr qsizetype VIEW_LINE_PIECE = 4096;

// Inserts text at cursor in format, splitting lines longer than
// VIEW_LINE_PIECE into joined paragraphs. Line ends are those of
// QTextCursor::insertText.
void insert_view_text(QTextCursor &cursor, QStringView text, const QTextCharFormat &format);

// The plain text of document from position from to position to (the whole
// text by default), with joined paragraphs made one line again.
QString view_text(const QTextDocument &document, int from = 0, int to = -1);

// The named text styles of a view ("success", "fail", …): the format for a
// name, read from the view as it is at the time of the insert.
using ViewStyles = std::function<QTextCharFormat(const QTextEdit &view, const QString &style)>;

// A text view that copies and drags its selection with joined paragraphs
// made one line again, and appends text in the named styles it was given.
class ReportView : public QTextEdit {
    Q_OBJECT

public:
    explicit ReportView(ViewStyles styles = {}, QWidget *parent = nullptr);

    // Appends text at the end in the named style; no style when empty.
    void append_styled(const QString &text, const QString &style = QString());

    // Appends text like append_styled, a piece per event-loop turn, so that
    // a report of many megabytes never holds the window still. Clearing the
    // view ends the appending.
    void append_in_pieces(const QString &text, const QString &style = QString());

protected:
    QMimeData *createMimeDataFromSelection() const override;

private:
    QTextCharFormat format(const QString &style) const;

    ViewStyles styles;
};

} // namespace vellora
