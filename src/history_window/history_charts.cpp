#include "history_window/history_charts.h"

#include "widgets/contrast.h"

#include <QBrush>
#include <QChart>
#include <QDateTimeAxis>
#include <QGradient>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace vellora {

namespace {

constexpr double MIN_CONTRAST = 3.0;
// Beyond this many points a chart is thinned: an axis a few hundred pixels
// wide shows no more, and drawing 100,000 markers would hold the window.
constexpr qsizetype MAX_CHART_POINTS = 1000;
constexpr qint64 HOUR_MS = 3600 * 1000;
constexpr qint64 TWO_DAYS_MS = 48 * HOUR_MS;

QList<QPointF> thinned(const QList<QPointF> &points)
{
    if (points.size() <= MAX_CHART_POINTS)
        return points;
    QList<QPointF> kept;
    const qsizetype stretches = MAX_CHART_POINTS / 2;
    kept.reserve(MAX_CHART_POINTS);
    for (qsizetype s = 0; s < stretches; ++s) {
        const auto begin = points.begin() + points.size() * s / stretches;
        const auto end = points.begin() + points.size() * (s + 1) / stretches;
        const auto [low, high] =
            std::minmax_element(begin, end, [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
        // In time order, so the line does not run back.
        kept << (low < high ? *low : *high);
        if (low != high)
            kept << (low < high ? *high : *low);
    }
    return kept;
}

// The colours a chart's background is painted with.
QList<QColor> background_colours(const QChart *chart)
{
    const QBrush brush = chart->backgroundBrush();
    QList<QColor> colours;
    if (const QGradient *gradient = brush.gradient()) {
        for (const QGradientStop &stop : gradient->stops())
            colours << stop.second;
    }
    if (colours.isEmpty())
        colours << brush.color();
    return colours;
}

double worst_contrast(const QColor &colour, const QList<QColor> &backgrounds)
{
    double worst = 21;
    for (const QColor &background : backgrounds)
        worst = std::min(worst, contrast_ratio(colour, background));
    return worst;
}

} // namespace

const QList<HistoryQuantity> &history_quantities()
{
    static const QList<HistoryQuantity> quantities = {
        {QStringLiteral("Hours"), &DriveRecord::hours, QColor()},
        {QStringLiteral(u"Temperature (\u00B0C)"), &DriveRecord::temperature, QColor(0xb3, 0x26, 0x1e)},
        {QStringLiteral("Reallocated"), &DriveRecord::reallocated, QColor(0x1f, 0x5f, 0xa8)},
        {QStringLiteral("Pending"), &DriveRecord::pending, QColor(0x8e, 0x1b, 0x5a)},
        {QStringLiteral("Offline uncorrectable"), &DriveRecord::offline_uncorrectable, QColor(0x00, 0x69, 0x5c)},
        {QStringLiteral("Wear (%)"), &DriveRecord::wear, QColor(0x6a, 0x3d, 0x9a)},
        {QStringLiteral("Spare (%)"), &DriveRecord::spare, QColor(0x2e, 0x7d, 0x32)},
        {QStringLiteral("Media errors"), &DriveRecord::media_errors, QColor(0xa6, 0x5a, 0x00)},
    };
    return quantities;
}

HistoryViews prepare_history_views(const QList<DriveRecord> &records)
{
    HistoryViews views;
    views.times.reserve(records.size());
    for (const DriveRecord &record : records)
        views.times << record.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (records.isEmpty())
        return views;
    views.first_ms = records.last().time.toMSecsSinceEpoch();
    views.last_ms = records.first().time.toMSecsSinceEpoch();

    const QList<HistoryQuantity> &quantities = history_quantities();
    for (qsizetype q = 0; q < quantities.size(); ++q) {
        if (!quantities[q].colour.isValid())
            continue;
        ChartPoints chart;
        chart.quantity = q;
        QList<QPointF> points;
        // Oldest first, so the line runs forward in time.
        for (auto it = records.crbegin(); it != records.crend(); ++it) {
            const std::optional<qint64> &value = (*it).*quantities[q].value;
            if (!value)
                continue;
            chart.low = points.isEmpty() ? *value : std::min(chart.low, *value);
            chart.high = points.isEmpty() ? *value : std::max(chart.high, *value);
            points << QPointF(double(it->time.toMSecsSinceEpoch()), double(*value));
        }
        if (points.isEmpty())
            continue;
        chart.points = thinned(points);
        views.charts << chart;
    }
    return views;
}

WholeAxis whole_axis(qint64 low, qint64 high)
{
    // In doubles: the ends of qint64 would overflow on the way.
    double from = double(low);
    double to = double(high);
    if (to - from < 2) {
        from -= 1;
        to += 1;
    }
    const double rough = (to - from) / 4;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough)
            break;
    }
    step = std::max(1.0, std::round(step));
    WholeAxis axis;
    axis.step = step;
    // Strictly around the values, so no point sits on the frame (but 0
    // stays the floor of values that cannot be negative).
    axis.low = std::floor(from / step) * step;
    if (axis.low == from)
        axis.low -= step;
    axis.high = std::ceil(to / step) * step;
    if (axis.high == to)
        axis.high += step;
    if (low >= 0)
        axis.low = std::max(0.0, axis.low);
    return axis;
}

QLocale grouping_locale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

QColor readable_on(const QColor &colour, const QList<QColor> &backgrounds)
{
    if (worst_contrast(colour, backgrounds) >= MIN_CONTRAST)
        return colour;
    double lightness = 0;
    for (const QColor &background : backgrounds)
        lightness += background.lightnessF() / double(backgrounds.size());
    const QColor hsl = colour.toHsl();
    // Away from the background's lightness, one step at a time.
    const int direction = lightness < 0.5 ? 1 : -1;
    for (int l = hsl.lightness(); l >= 0 && l <= 255; l += direction) {
        const QColor candidate = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), l).toRgb();
        if (worst_contrast(candidate, backgrounds) >= MIN_CONTRAST)
            return candidate;
    }
    return direction > 0 ? QColor(Qt::white) : QColor(Qt::black);
}

QChart *make_quantity_chart(const ChartPoints &points, qint64 first_ms, qint64 last_ms, bool dark)
{
    const HistoryQuantity &quantity = history_quantities()[points.quantity];
    auto *chart = new QChart;
    chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setTitle(quantity.title);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setLocale(grouping_locale());
    chart->setLocalizeNumbers(true);

    auto *series = new QLineSeries;
    series->setName(quantity.title);
    series->replace(points.points);
    series->setPointsVisible(true);
    series->setMarkerSize(6);
    chart->addSeries(series);
    // After addSeries, which paints the series in the theme's colours.
    QPen pen = series->pen();
    pen.setColor(readable_on(quantity.colour, background_colours(chart)));
    pen.setWidthF(2);
    series->setPen(pen);
    series->setColor(pen.color());

    auto *time_axis = new QDateTimeAxis;
    // Records within two days of each other differ by the hour, not the day.
    const bool close = last_ms - first_ms < TWO_DAYS_MS;
    time_axis->setFormat(close ? QStringLiteral("MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"));
    // A small chart has room for two times, at its ends.
    time_axis->setTickCount(2);
    // A little room on both sides, so the first and last points show whole;
    // one record gets an hour either way.
    const qint64 pad = std::max<qint64>((last_ms - first_ms) / 20, first_ms == last_ms ? HOUR_MS : 60 * 1000);
    time_axis->setRange(QDateTime::fromMSecsSinceEpoch(first_ms - pad).toLocalTime(),
                        QDateTime::fromMSecsSinceEpoch(last_ms + pad).toLocalTime());
    chart->addAxis(time_axis, Qt::AlignBottom);
    series->attachAxis(time_axis);

    const WholeAxis whole = whole_axis(points.low, points.high);
    auto *value_axis = new QValueAxis;
    // %.0f, localised: whole numbers with grouped digits, exact up to 2^53;
    // an integer format would cut a count above 2^31.
    value_axis->setLabelFormat(QStringLiteral("%.0f"));
    // The ends are whole steps, so evenly spread ticks fall on whole numbers.
    value_axis->setTickCount(int(std::lround((whole.high - whole.low) / whole.step)) + 1);
    value_axis->setRange(whole.low, whole.high);
    chart->addAxis(value_axis, Qt::AlignLeft);
    series->attachAxis(value_axis);
    return chart;
}

} // namespace vellora
