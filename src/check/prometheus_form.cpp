/*
 * Renders a check run as text in the Prometheus exposition format, one gauge family per metric.
 * prometheus_output passes each drive that is not virtual to add_drive, which adds samples to a
 * shared Exposition; the Exposition collects them by metric and writes them out at the end. Values
 * a drive does not report are left out instead of written as 0. The result is only returned as
 * text; writing it to a file is left to the caller.
 */
#include "check/check_forms.h"

#include "engine/level_words.h"
#include "readers/attribute_table.h"

#include <QMap>

#include <algorithm>
#include <iterator>

namespace vellora {

namespace {

// The ATA attributes exported raw: reallocated sectors, uncorrectable
// errors, pending and offline-uncorrectable sectors, CRC errors.
constexpr int EXPORTED_ATTRIBUTES[] = {5, 187, 197, 198, 199};

// Each drive gets one sample per entry, so a level left out here would leave its drives with 0 in
// every sample.
constexpr DriveLevel LEVELS[] = {DriveLevel::good, DriveLevel::watch, DriveLevel::replace, DriveLevel::unknown,
                                 DriveLevel::asleep};

// A label value in the exposition format: backslash, quote and line feed escaped.
QString escaped(QString value)
{
    // Backslashes go first; done later, this step would double the ones that the next two
    // replacements put in.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return value;
}

// Label pairs: {name="value",...}.
QString labels(const QList<std::pair<const char *, QString>> &pairs)
{
    QStringList parts;
    for (const auto &[name, value] : pairs)
        parts << QStringLiteral("%1=\"%2\"").arg(QLatin1String(name), escaped(value));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// One metric family: its help, its type and its samples, in the order added.
struct Family {
    QString help;
    QStringList samples;
};

// Drives are added one after another, but the format wants all lines of a metric together under
// one header. Samples are therefore gathered per metric and written only in text().
class Exposition {
public:
    void add(const QString &metric, const QString &help, const QString &sample_labels, qint64 value)
    {
        // Must come before families[metric], which creates the entry and would make every metric
        // look known.
        if (!families.contains(metric))
            order << metric;
        Family &family = families[metric];
        family.help = help;
        family.samples << QStringLiteral("%1%2 %3").arg(metric, sample_labels).arg(value);
    }

    QString text() const
    {
        QString out;
        for (const QString &metric : order) {
            const Family &family = families.value(metric);
            out += QStringLiteral("# HELP %1 %2\n# TYPE %1 gauge\n").arg(metric, family.help);
            for (const QString &sample : family.samples)
                out += sample + QLatin1Char('\n');
        }
        return out;
    }

private:
    // Metrics in the order first added; the map alone would give them back sorted by name.
    QStringList order;
    QMap<QString, Family> families;
};

void add_drive(const CheckedDrive &drive, Exposition &metrics)
{
    const QString device = labels({{"device", drive.name}});
    const DriveValues &v = drive.check.values;
    for (const DriveLevel level : LEVELS) {
        metrics.add(QStringLiteral("vellora_device_level"),
                    QStringLiteral("Vellora's verdict on the drive: 1 for its level, 0 for the others."),
                    labels({{"device", drive.name}, {"level", level_key(level)}}), drive.level() == level ? 1 : 0);
    }
    // Without a verdict there is no sample, since 0 would say that the drive failed its own check.
    if (v.verdict != HealthVerdict::none) {
        metrics.add(QStringLiteral("smartctl_device_smart_status"),
                    QStringLiteral("The drive's own health verdict: 1 passed, 0 failed."), device,
                    v.verdict == HealthVerdict::passed ? 1 : 0);
    }
    if (v.temperature) {
        metrics.add(QStringLiteral("smartctl_device_temperature"),
                    QStringLiteral("Drive temperature in degrees Celsius."),
                    labels({{"device", drive.name}, {"temperature_type", QStringLiteral("current")}}), *v.temperature);
    }
    // Adds a sample labelled with the device alone, and none when the value is absent. scale
    // converts the unit: 100 power-on hours become 360000 seconds.
    const auto add = [&](const char *metric, const char *help, const std::optional<qint64> &value, qint64 scale = 1) {
        if (value)
            metrics.add(QLatin1String(metric), QLatin1String(help), device, *value * scale);
    };
    add("smartctl_device_power_on_seconds", "Time the drive has been powered on, in seconds.", v.hours, 3600);
    add("smartctl_device_percentage_used", "Percent of the drive's rated endurance used.", v.wear);
    add("smartctl_device_available_spare", "Percent of the drive's spare blocks left.", v.spare);
    add("smartctl_device_media_errors", "Media and data integrity errors the drive counted.", v.media_errors);
    if (v.critical_warning) {
        metrics.add(QStringLiteral("smartctl_device_critical_warning"),
                    QStringLiteral("The drive's critical-warning byte (NVMe)."), device, *v.critical_warning);
    }
    // These rows are read from the report again, not from DriveValues, so each raw value appears
    // under the id and name its row gives.
    for (const AttributeRow &row : attribute_rows(drive.check.report)) {
        if (std::find(std::begin(EXPORTED_ATTRIBUTES), std::end(EXPORTED_ATTRIBUTES), row.id)
            == std::end(EXPORTED_ATTRIBUTES))
            continue;
        metrics.add(QStringLiteral("smartctl_device_attribute"), QStringLiteral("Raw value of a SMART attribute."),
                    labels({{"device", drive.name},
                            {"attribute_id", QString::number(row.id)},
                            {"attribute_name", row.name},
                            {"attribute_value_type", QStringLiteral("raw")}}),
                    row.raw);
    }
}

} // namespace

QString prometheus_output(const CheckRun &run)
{
    Exposition metrics;
    for (const CheckedDrive &drive : run.drives) {
        if (!drive.is_virtual)
            add_drive(drive, metrics);
    }
    // Added once per run and without labels, so the output has this metric even when the run holds
    // no drives.
    metrics.add(QStringLiteral("vellora_check_timestamp_seconds"),
                QStringLiteral("When Vellora last checked the drives, in seconds since 1970."), QString(),
                run.checked_at.toSecsSinceEpoch());
    return metrics.text();
}

} // namespace vellora
