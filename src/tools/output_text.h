#pragma once

#include <QByteArray>
#include <QString>

namespace vellora {

// A child's output as text: UTF-8 decoded, CRLF and lone CR turned into LF.
// Throws CommandError naming `program` when the bytes are not valid UTF-8.
QString decode_output(const QByteArray &bytes, const QString &program);

} // namespace vellora
