#pragma once

#include <QString>
#include <QStringList>

namespace vellora {

// The form of standard output, one per run.
enum class CheckForm { human, nagios, json };

// What `vellora --check` was asked to do.
struct CheckOptions {
    bool help = false;
    CheckForm form = CheckForm::human;
    QString prometheus_file; // empty: none written
    QString history_file;    // empty: the default file
    bool wake = false;       // read sleeping drives too, waking them
    QStringList devices;     // as given; none: every listed drive
};

// The options of args (the program's arguments without the program name;
// "--check" among them is skipped), or why they are not usable: error is then
// one line for standard error.
struct ParsedOptions {
    CheckOptions options;
    QString error;
};
ParsedOptions parse_check_options(const QStringList &args);

// The usage text, ending in a line feed.
QString check_usage();

} // namespace vellora
