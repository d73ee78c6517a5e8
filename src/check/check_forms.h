#pragma once

#include "check/checked_drive.h"

#include <QByteArray>
#include <QString>

namespace vellora {

// The output forms of a check run, each as one text for standard output
// (or, for Prometheus, the file).

// For people: per drive its heading, its summary lines and a blank line.
QString human_output(const CheckRun &run);

// The monitoring-plugin form: "VELLORA {STATE} - {short text} | {perfdata}",
// then one line per drive.
QString nagios_output(const CheckRun &run);

// One JSON document, format 1.
QByteArray json_output(const CheckRun &run, const QString &version);

// node_exporter's textfile-collector format.
QString prometheus_output(const CheckRun &run);

} // namespace vellora
