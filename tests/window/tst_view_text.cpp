// Long lines held as joined paragraphs: what leaves a view is the text that
// went in.
#include "window/view_text.h"

#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using vellora::insert_view_text;
using vellora::VIEW_LINE_PIECE;
using vellora::view_text;

namespace {

QString run_of(qsizetype length, char letter = 'a')
{
    // Holds no line end, so each run is one line and any paragraph break inside it comes from the
    // code under test.
    return QString(length, QLatin1Char(letter));
}

qsizetype longest_paragraph(const QTextDocument &document)
{
    qsizetype longest = 0;
    // A block's length counts its paragraph separator, hence the 1 taken off: a paragraph of "abc"
    // has length 4 and counts as 3. An empty document gives 0.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        longest = qMax<qsizetype>(longest, block.length() - 1);
    return longest;
}

} // namespace

// Two rules are checked together: no paragraph is longer than VIEW_LINE_PIECE, and view_text gives
// back the inserted text without the breaks that this limit forces into long lines.
class TestViewText : public QObject {
    Q_OBJECT

private slots:
    void inserts_come_out_whole_data();
    void inserts_come_out_whole();
    void text_inserted_before_others_keeps_their_lines();
    void selection_copies_whole_lines();
};

void TestViewText::inserts_come_out_whole_data()
{
    QTest::addColumn<QStringList>("inserts");
    QTest::addColumn<QString>("expected");

    // One character held as two UTF-16 units. Placed after VIEW_LINE_PIECE - 1 letters, its first
    // half would be the last unit of a full piece, so the cut has to move to keep the pair whole.
    const QString pair = QStringLiteral("\U0001F600");
    QTest::newRow("short lines") << QStringList{QStringLiteral("a\nb\n"), QStringLiteral("c")}
                                 << QStringLiteral("a\nb\nc");
    // The boundary case: the line fills one piece exactly, so its own line end must neither be
    // lost nor doubled.
    QTest::newRow("line of exactly one piece")
        << QStringList{run_of(VIEW_LINE_PIECE) + '\n'} << run_of(VIEW_LINE_PIECE) + '\n';
    QTest::newRow("one line of ten thousand") << QStringList{run_of(10000)} << run_of(10000);
    QTest::newRow("long line between short ones")
        << QStringList{QStringLiteral("top\n") + run_of(9000, 'x') + QStringLiteral("\nbottom")}
        << QStringLiteral("top\n") + run_of(9000, 'x') + QStringLiteral("\nbottom");
    // A line growing over several inserts, as a report does piece by piece.
    QTest::newRow("line continued across inserts")
        << QStringList{run_of(3000), run_of(3000, 'b'), run_of(3000, 'c') + '\n', QStringLiteral("end")}
        << run_of(3000) + run_of(3000, 'b') + run_of(3000, 'c') + QStringLiteral("\nend");
    QTest::newRow("surrogate pair at the piece edge") << QStringList{run_of(VIEW_LINE_PIECE - 1) + pair + run_of(10)}
                                                      << run_of(VIEW_LINE_PIECE - 1) + pair + run_of(10);
    // CR LF counts as one line end, not two, and a lone CR as one; both come out as a single line
    // feed.
    QTest::newRow("CR LF and CR ends in a long text")
        << QStringList{run_of(5000) + QStringLiteral("\r\n") + run_of(5000, 'b') + QStringLiteral("\rz")}
        << run_of(5000) + '\n' + run_of(5000, 'b') + QStringLiteral("\nz");
    QTest::newRow("empty lines in a long text")
        << QStringList{run_of(5000) + QStringLiteral("\n\n\n") + run_of(5000, 'b')}
        << run_of(5000) + QStringLiteral("\n\n\n") + run_of(5000, 'b');
}

void TestViewText::inserts_come_out_whole()
{
    QFETCH(QStringList, inserts);
    QFETCH(QString, expected);

    QTextDocument document;
    for (const QString &text : inserts) {
        // A new cursor for each insert, so whether the last line is still open has to be found
        // from the document and not from the cursor.
        QTextCursor end(&document);
        end.movePosition(QTextCursor::End);
        insert_view_text(end, text, {});
    }
    QCOMPARE(view_text(document), expected);
    QVERIFY(longest_paragraph(document) <= VIEW_LINE_PIECE);
    // A paragraph ending in a high surrogate has its other half in the next one, and neither half
    // can be drawn alone.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        QVERIFY2(block.text().isEmpty() || !block.text().back().isHighSurrogate(), "a pair split across paragraphs");
}

void TestViewText::text_inserted_before_others_keeps_their_lines()
{
    // A report still going in, with text appended after it meanwhile.
    QTextDocument document;
    QTextCursor end(&document);
    insert_view_text(end, run_of(3000), {});
    // Kept as a number because the cursor moves on with the next insert. At this spot the letters
    // of the first run are directly followed by "later" on the same line.
    const int report_end = end.position();
    insert_view_text(end, QStringLiteral("later\n") + run_of(5000, 'l') + QStringLiteral("\nlast"), {});

    QTextCursor report(&document);
    report.setPosition(report_end);
    // Goes into the middle of a line: the b letters continue the first run, and the final line end
    // leaves "later" at the start of its own line. The joins of the long l line behind it must
    // survive the shift.
    insert_view_text(report, run_of(6000, 'b') + QStringLiteral("\nreport end\n"), {});

    QCOMPARE(view_text(document),
             run_of(3000) + run_of(6000, 'b') + QStringLiteral("\nreport end\nlater\n") + run_of(5000, 'l')
                 + QStringLiteral("\nlast"));
    QVERIFY(longest_paragraph(document) <= VIEW_LINE_PIECE);
}

void TestViewText::selection_copies_whole_lines()
{
    vellora::ReportView view;
    QTextCursor end(view.document());
    const QString text = QStringLiteral("head\n") + run_of(10000) + run_of(10, 'z') + QStringLiteral("\ntail");
    insert_view_text(end, text, {});

    // From inside the first joined piece to inside the last line.
    QTextCursor selection(view.document());
    selection.setPosition(2);
    // Each join inside the long line takes a document position that the text does not have. The
    // line of 10010 characters is expected in three pieces, so two positions are added, and two
    // are taken off to stop before the end of "tail": position 10020 in the document is 10018 in
    // the text.
    selection.setPosition(int(text.size()) + 2 - 2, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    QCOMPARE(view_text(*view.document(), selection.selectionStart(), selection.selectionEnd()),
             text.mid(2, text.size() - 4));
    // Copying has its own check because a plain QTextEdit puts a line break on the clipboard at
    // each paragraph boundary, joined or not.
    view.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(2, text.size() - 4));
}

QTEST_MAIN(TestViewText)
#include "tst_view_text.moc"
