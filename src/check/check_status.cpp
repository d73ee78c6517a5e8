/*
 * Maps drive levels to exit statuses and ranks through one table, so both answers for a level come
 * from the same row. run_exit_status() picks the worst drive by rank and only then converts its
 * level.
 */
#include "check/check_status.h"

namespace vellora {

namespace {

struct LevelStatus {
    DriveLevel level;
    int exit_status;
    // Kept apart from the exit status because the numbers order differently: unknown exits with 3
    // and replace with 2, yet replace must win.
    int rank;
};

// One table for the face: each level's exit status and its rank in a run.
constexpr LevelStatus LEVELS[] = {
    {DriveLevel::good, EXIT_OK, 0},          {DriveLevel::asleep, EXIT_OK, 0},
    {DriveLevel::watch, EXIT_WARNING, 1},    {DriveLevel::unknown, EXIT_UNKNOWN, 2},
    {DriveLevel::replace, EXIT_CRITICAL, 3},
};

const LevelStatus &status_of(DriveLevel level)
{
    for (const LevelStatus &entry : LEVELS) {
        if (entry.level == level)
            return entry;
    }
    // Relies on the order of LEVELS: the row at index 3 must remain the unknown one.
    return LEVELS[3]; // unknown
}

} // namespace

int level_exit_status(DriveLevel level)
{
    return status_of(level).exit_status;
}

int level_rank(DriveLevel level)
{
    return status_of(level).rank;
}

int run_exit_status(const CheckRun &run)
{
    const CheckedDrive *worst = nullptr;
    for (const CheckedDrive &drive : run.drives) {
        // Virtual disks do not count, so a run of nothing else leaves worst null. One watch and
        // one unknown drive have ranks 1 and 2, giving exit status 3.
        if (!drive.is_virtual && (!worst || level_rank(drive.level()) > level_rank(worst->level())))
            worst = &drive;
    }
    return worst ? level_exit_status(worst->level()) : EXIT_UNKNOWN;
}

QString nagios_state(int exit_status)
{
    switch (exit_status) {
    case EXIT_OK:
        return QStringLiteral("OK");
    case EXIT_WARNING:
        return QStringLiteral("WARNING");
    case EXIT_CRITICAL:
        return QStringLiteral("CRITICAL");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

} // namespace vellora
