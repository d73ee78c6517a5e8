#pragma once

#include <QString>

namespace vellora {

// Condenses a smartctl -i -A -H report into plain-language lines joined by
// line feeds: remapped sectors, power-on hours, temperature, overall health.
// Pure; accepts any text.
QString interpret_smart_summary(const QString &smart_text);

} // namespace vellora
