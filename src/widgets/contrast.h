#pragma once

#include <QColor>

namespace vellora {

// WCAG contrast ratio of two colours, from 1 (same luminance) to 21.
double contrast_ratio(const QColor &a, const QColor &b);

// A light variant of colour's hue against background: the darkest lightness
// from 60 % up that reaches min_ratio; colour itself when none does.
QColor light_variant(const QColor &colour, const QColor &background, double min_ratio);

} // namespace vellora
