#pragma once

#include <QString>
#include <QStringView>
#include <QTextEdit>

class QTextCharFormat;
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

// A text view that copies and drags its selection with joined paragraphs
// made one line again.
class ReportView : public QTextEdit {
protected:
    QMimeData *createMimeDataFromSelection() const override;
};

} // namespace vellora
