/*
 * Turns the argument list into CheckOptions in one pass from left to right. Each argument is a
 * device, a flag or an option with a file value; for the last kind take_value() may consume the
 * following argument as well. Whatever goes wrong is put in parsed.error, which ends the loop, so
 * the first problem is the one reported and later arguments are not looked at.
 */
#include "check/check_options.h"

namespace vellora {

namespace {

const QString CHECK = QStringLiteral("--check");

// "--name=value" or "--name value": the value, advancing i past it.
bool take_value(const QStringList &args, qsizetype &i, const QString &name, QString &value, QString &error)
{
    const QString &arg = args.at(i);
    if (arg.startsWith(name + QLatin1Char('='))) {
        value = arg.mid(name.size() + 1);
    } else if (i + 1 < args.size()) {
        // i is the caller's loop index, so moving it here keeps the value from being parsed again
        // as an argument of its own.
        value = args.at(++i);
    } else {
        error = QStringLiteral("%1 needs a file").arg(name);
        return false;
    }
    // Catches both "--history=" and an empty argument after the name.
    if (value.isEmpty())
        error = QStringLiteral("%1 needs a file").arg(name);
    return !value.isEmpty();
}

bool names_option(const QString &arg, const QString &name)
{
    // Requiring the equals sign keeps "--historyfile" from passing as "--history"; it ends up as
    // an unknown option.
    return arg == name || arg.startsWith(name + QLatin1Char('='));
}

} // namespace

ParsedOptions parse_check_options(const QStringList &args)
{
    ParsedOptions parsed;
    CheckOptions &options = parsed.options;
    bool form_given = false;
    bool options_end = false;
    const auto set_form = [&](CheckForm form) {
        // form_given tells a chosen form from the default: without it the first "--json" would
        // clash with human. Giving the same form twice is accepted, while "--nagios --json" is an
        // error.
        if (form_given && options.form != form)
            parsed.error = QStringLiteral("choose one of --nagios and --json");
        options.form = form;
        form_given = true;
    };
    for (qsizetype i = 0; i < args.size() && parsed.error.isEmpty(); ++i) {
        const QString &arg = args.at(i);
        // After "--" even a name with a leading hyphen is a device; before it a lone "-" falls
        // through to the unknown options.
        if (options_end || !arg.startsWith(QLatin1Char('-'))) {
            options.devices << arg;
        } else if (arg == QLatin1String("--")) {
            options_end = true;
        } else if (arg == CHECK) {
            continue;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else if (arg == QLatin1String("--nagios")) {
            set_form(CheckForm::nagios);
        } else if (arg == QLatin1String("--json")) {
            set_form(CheckForm::json);
        } else if (arg == QLatin1String("--wake")) {
            options.wake = true;
        } else if (names_option(arg, QStringLiteral("--prometheus"))) {
            // The result can be ignored because a failure also sets parsed.error, which the loop
            // condition tests.
            take_value(args, i, QStringLiteral("--prometheus"), options.prometheus_file, parsed.error);
        } else if (names_option(arg, QStringLiteral("--history"))) {
            take_value(args, i, QStringLiteral("--history"), options.history_file, parsed.error);
        } else {
            parsed.error = QStringLiteral("unknown option %1").arg(arg);
        }
    }
    return parsed;
}

QString check_usage()
{
    return QStringLiteral("Usage: vellora --check [OPTIONS] [DEVICE...]\n"
                          "Checks the health of the given whole-disk drives (/dev/sda, /dev/nvme0n1), or of every\n"
                          "drive when none is given, prints the verdicts and exits.\n"
                          "\n"
                          "Options:\n"
                          "  --nagios             one status line with performance data, for Nagios and Icinga\n"
                          "  --json               one JSON document (format 1)\n"
                          "  --prometheus FILE    also write the metrics for node_exporter's textfile collector\n"
                          "  --history FILE       the drive history file to record and compare with\n"
                          "  --wake               also read drives that are asleep (this spins them up)\n"
                          "  --help               show this text\n"
                          "\n"
                          "Exit status: 0 every drive good or asleep, 1 a drive to watch, 2 a drive to replace,\n"
                          "3 a drive that could not be judged, no drive, or unusable arguments.\n");
}

} // namespace vellora
