/*
 * Carries a command-line drive check from the arguments to the exit status. wants_check() looks at
 * the raw arguments, while run_check() builds the Qt application and hands them to check(). There,
 * parsed options and the drive list give the targets, check_all() reads them into one CheckRun,
 * and that run feeds both the printed form and the exit status. Nothing goes to standard output
 * until the reads have finished and no drive has wanted a password, apart from the help text.
 * Refusals go to standard error and end with EXIT_UNKNOWN.
 */
#include "check/check_main.h"

#include "check/check_forms.h"
#include "check/check_options.h"
#include "check/check_status.h"
#include "check/drive_targets.h"
#include "check/prometheus_file.h"
#include "engine/drive_round.h"
#include "history/history_file.h"
#include "tools/device_tools.h"

#include <QCoreApplication>
#include <QDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vellora {

namespace {

const QString NEEDS_ROOT = QStringLiteral("vellora: reading drives needs root; run it with sudo or as root.");

void print(FILE *stream, const QByteArray &text)
{
    // Writes by length, so a percent sign in the text is not taken for a format directive.
    std::fwrite(text.constData(), 1, size_t(text.size()), stream);
}

int refuse(const QString &why, bool with_usage = false)
{
    print(stderr, (QStringLiteral("vellora: ") + why + QLatin1Char('\n')).toUtf8());
    if (with_usage)
        print(stderr, check_usage().toUtf8());
    return EXIT_UNKNOWN;
}

// The history file: the one asked for; as root under systemd the service's
// state folder; else the user's own, as the window's.
QString history_path(const CheckOptions &options, bool as_root)
{
    // A relative name is resolved against the current directory; an absolute one stays as given.
    if (!options.history_file.isEmpty())
        return QDir::current().absoluteFilePath(options.history_file);
    // systemd may list several folders separated by colons: "/var/lib/a:/var/lib/b" gives
    // "/var/lib/a". When the variable is unset the text is empty, which is no absolute path, so
    // the default below applies.
    const QString state = qEnvironmentVariable("STATE_DIRECTORY").section(QLatin1Char(':'), 0, 0);
    if (as_root && QDir::isAbsolutePath(state))
        return state + QStringLiteral("/history.sqlite");
    return history_file_path();
}

CheckedDrive checked(const ListedDrive &listed, const CheckSettings &settings)
{
    CheckedDrive drive;
    drive.device = listed.path;
    drive.name = listed.path.mid(QStringLiteral("/dev/").size());
    drive.listed = listed;
    drive.is_virtual = listed.is_virtual;
    // Leaves before check_disk(), so a virtual disk keeps a default check and an empty error.
    if (drive.is_virtual)
        return drive;
    drive.check = check_disk(listed.path, settings);
    drive.error = unreadable_reason(drive.check);
    return drive;
}

// Checks every drive, the first alone: when sudo wants a password for it,
// it wants one for all, and none of the others is tried.
QList<CheckedDrive> check_all(const QList<ListedDrive> &targets, const CheckSettings &settings)
{
    // Each read fills its own slot of a vector sized up front.
    std::vector<CheckedDrive> drives(size_t(targets.size()));
    run_drive_round(targets.size(), [&](qsizetype i) {
        drives[size_t(i)] = checked(targets.at(i), settings);
        // False tells the round that sudo wanted a password for this drive.
        return !drives[size_t(i)].check.password_required;
    });
    // The untried slots hold default entries without a device, so only the first drive is handed
    // back. The emptiness test must come first, as drives[0] needs an entry.
    if (!drives.empty() && drives[0].check.password_required)
        return {drives[0]};
    return QList<CheckedDrive>(drives.begin(), drives.end());
}

bool password_required(const QList<CheckedDrive> &drives)
{
    return std::any_of(drives.begin(), drives.end(),
                       [](const CheckedDrive &drive) { return drive.check.password_required; });
}

// The run, from the options on.
int check(const QStringList &args)
{
    const ParsedOptions parsed = parse_check_options(args);
    if (!parsed.error.isEmpty())
        return refuse(parsed.error, true);
    const CheckOptions &options = parsed.options;
    // A parse error is dealt with before this, so "--help --bogus" is refused; help itself lists
    // and reads no drive.
    if (options.help) {
        print(stdout, check_usage().toUtf8());
        return EXIT_OK;
    }

    const DriveTargets targets = drive_targets(list_drives(), options.devices);
    if (!targets.error.isEmpty())
        return refuse(targets.error);

    const bool as_root = geteuid() == 0;
    CheckSettings settings;
    settings.root = as_root ? RootMode::direct : RootMode::sudo_no_prompt;
    settings.history_path = history_path(options, as_root);
    settings.wake = options.wake;
    // One clock reading serves both the checks, in UTC, and the run, in local time: 12:00 at
    // +01:00 is passed to the checks as 11:00.
    const QDateTime now = QDateTime::currentDateTime();
    settings.time = now.toUTC();

    CheckRun run;
    run.checked_at = now.toOffsetFromUtc(now.offsetFromUtc());
    run.drives = check_all(targets.drives, settings);
    // Must stay ahead of the output, so that a run lacking rights prints no form and writes no
    // metrics file.
    if (password_required(run.drives)) {
        print(stderr, (NEEDS_ROOT + QLatin1Char('\n')).toUtf8());
        return EXIT_UNKNOWN;
    }

    switch (options.form) {
    case CheckForm::human:
        print(stdout, human_output(run).toUtf8());
        break;
    case CheckForm::nagios:
        print(stdout, nagios_output(run).toUtf8());
        break;
    case CheckForm::json:
        print(stdout, json_output(run, QStringLiteral(VELLORA_VERSION)));
        break;
    }
    // Comes after the printed form: a failed write turns the exit status into EXIT_UNKNOWN
    // although the verdicts are already out.
    if (!options.prometheus_file.isEmpty()) {
        if (const QString why = write_prometheus_file(options.prometheus_file, prometheus_output(run)); !why.isEmpty())
            return refuse(why);
    }
    return run_exit_status(run);
}

} // namespace

bool wants_check(int argc, char **argv)
{
    // Starts past the program name and stops at "--", after which "--check" would be a device
    // name.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--check") == 0)
            return true;
        if (qstrcmp(argv[i], "--") == 0)
            break;
    }
    return false;
}

int run_check(int argc, char **argv)
{
    // Has to exist before arguments() is called, and stays outside the try block so that the
    // handler runs while it is still alive.
    QCoreApplication app(argc, argv);
    try {
        return check(app.arguments().mid(1));
    } catch (const std::exception &error) {
        // A tool that could not be started or answered in no valid text.
        return refuse(QString::fromUtf8(error.what()));
    }
}

} // namespace vellora
