/*
 * Decodes a child's raw bytes strictly and evens out its line ends.
 */
#include "tools/output_text.h"

#include "tools/command_runner.h"

#include <QStringDecoder>

namespace vellora {

QString decode_output(const QByteArray &bytes, const QString &program)
{
    // Stateless makes a sequence cut off at the end an error instead of input held back.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw CommandError(
            QStringLiteral("Cannot read the output of %1: invalid UTF-8 byte sequence").arg(program).toStdString());
    // CRLF goes first; the other order would make two line feeds of each.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace vellora
