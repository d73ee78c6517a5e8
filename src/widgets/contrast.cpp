/*
 * Measures the contrast between two colours from their relative luminance, and lightens a colour
 * step by step, hue and saturation kept, until it contrasts enough with a background.
 */
#include "widgets/contrast.h"

#include <algorithm>
#include <cmath>

namespace vellora {

namespace {

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

} // namespace

double contrast_ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor light_variant(const QColor &colour, const QColor &background, double min_ratio)
{
    const QColor hsl = colour.toHsl();
    // 153 is 60 % of 255; counting upwards makes the first match the darkest one.
    for (int lightness = 153; lightness <= 255; ++lightness) {
        const QColor candidate = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
        if (contrast_ratio(candidate, background) >= min_ratio)
            return candidate;
    }
    return colour;
}

} // namespace vellora
