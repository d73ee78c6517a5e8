/*
 * Checks decode_output, which turns a tool's raw bytes into text. One table pairs bytes with the
 * text expected, where CRLF and a lone CR become LF and the rest is kept. The other holds bytes
 * that are not UTF-8, for which a CommandError naming the program and the encoding must be thrown.
 */
#include "tools/command_runner.h"
#include "tools/output_text.h"

#include <QTest>

using vellora::CommandError;
using vellora::decode_output;

class TestOutputText : public QObject {
    Q_OBJECT

private slots:
    void decodes_and_normalises_line_ends_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("plain lines") << QByteArray("a\nb\n") << QStringLiteral("a\nb\n");
        QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb\n");
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringLiteral("a\nb\n");
        // The first CR stands alone and the second pairs with the LF, which gives two line ends
        // rather than one or three.
        QTest::newRow("CR CR LF is two line ends") << QByteArray("a\r\r\nb") << QStringLiteral("a\n\nb");
        QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QStringLiteral("a\n\nb");
        // The literal is split before C because C is a hex digit and would be read as part of the
        // escape.
        QTest::newRow("multibyte characters") << QByteArray("Temp 41 \xc2\xb0"
                                                            "C \xe2\x9a\xa0 \xf0\x9f\x92\xbe")
                                              << QStringLiteral("Temp 41 \u00B0C \u26A0 \U0001F4BE");
        QTest::newRow("byte order mark kept") << QByteArray("\xef\xbb\xbfx") << QStringLiteral("\uFEFFx");
        // The length is given because a plain char pointer would end at the NUL and lose the b.
        QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QStringView(u"a\0b", 3).toString();
        QTest::newRow("no trimming here") << QByteArray("  x  \n") << QStringLiteral("  x  \n");
    }

    void decodes_and_normalises_line_ends()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decode_output(bytes, QStringLiteral("lsblk")), text);
    }

    void rejects_invalid_utf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("stray continuation byte") << QByteArray("Serial: \x80\x81");
        QTest::newRow("Latin-1 text") << QByteArray("Gr\xf6\xdf"
                                                    "e");
        QTest::newRow("cut-off sequence at the end") << QByteArray("ok \xe2\x9a");
        QTest::newRow("cut-off sequence inside") << QByteArray("\xe2\x9a ok");
        // Decoded loosely, C0 AF would give 0x2F, a slash, but UTF-8 allows just the shortest
        // form.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf");
        // ED A0 80 would decode to U+D800, half of a surrogate pair and no character by itself.
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80");
        // F4 90 80 80 works out to 0x110000, one past the last code point.
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80");
        QTest::newRow("0xFF byte") << QByteArray("\xff");
    }

    void rejects_invalid_utf8()
    {
        QFETCH(QByteArray, bytes);
        try {
            decode_output(bytes, QStringLiteral("smartctl"));
            QFAIL("invalid UTF-8 was accepted");
        } catch (const CommandError &e) {
            const QString what = QString::fromUtf8(e.what());
            QVERIFY2(what.contains(QLatin1String("smartctl")), qPrintable(what));
            QVERIFY2(what.contains(QLatin1String("UTF-8")), qPrintable(what));
        }
    }
};

QTEST_GUILESS_MAIN(TestOutputText)
#include "tst_output_text.moc"
