#pragma once

#include "readers/drive_record.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

class QChart;

namespace vellora {

// One value of a record as the table and the charts show it: the column
// heading (also the chart's title), where a record keeps it, and the colour
// of its chart line on a light background (invalid: not charted). Adding a
// quantity is one row of the list.
struct HistoryQuantity {
    QString title;
    std::optional<qint64> DriveRecord::*value;
    QColor colour;
};
const QList<HistoryQuantity> &history_quantities();

// The points of one quantity's chart, oldest first: x in milliseconds since
// the epoch. Long histories are thinned to the lowest and highest value of
// each stretch, so every spike stays; low and high are the exact extremes.
struct ChartPoints {
    qsizetype quantity = 0; // index into history_quantities()
    QList<QPointF> points;
    qint64 low = 0;
    qint64 high = 0;
};

// All a Drive History window shows that takes time to work out, made on a
// worker from records (newest first).
struct HistoryViews {
    QStringList times;         // each record's local time, in the records' order
    QList<ChartPoints> charts; // each charted quantity that has values, in the list's order
    qint64 first_ms = 0;
    qint64 last_ms = 0;
};
HistoryViews prepare_history_views(const QList<DriveRecord> &records);

// Whole-number axis ticks: a range holding low..high with room on both
// sides (never below 0 when low is not) and a step of 1, 2 or 5 times a
// power of ten.
struct WholeAxis {
    double low = 0;
    double high = 1;
    double step = 1;
};
WholeAxis whole_axis(qint64 low, qint64 high);

// Numbers with grouped digits in the user's locale, also where the locale
// would leave the groups out (the C locale).
QLocale grouping_locale();

// colour itself when it reaches 3:1 against every background, else the
// nearest lighter (dark backgrounds) or darker variant of its hue that does.
QColor readable_on(const QColor &colour, const QList<QColor> &backgrounds);

// The chart of one quantity over first_ms..last_ms, in the dark theme when
// dark. UI thread only.
QChart *make_quantity_chart(const ChartPoints &points, qint64 first_ms, qint64 last_ms, bool dark);

} // namespace vellora
