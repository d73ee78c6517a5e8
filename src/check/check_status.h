#pragma once

#include "check/checked_drive.h"
#include "engine/drive_assessment.h"

#include <QString>

namespace vellora {

// Exit statuses of `vellora --check`, by the monitoring-plugin convention.
constexpr int EXIT_OK = 0;
constexpr int EXIT_WARNING = 1;
constexpr int EXIT_CRITICAL = 2;
constexpr int EXIT_UNKNOWN = 3;

// The exit status a level calls for: good and asleep 0, watch 1, replace 2,
// unknown 3.
int level_exit_status(DriveLevel level);

// How bad a level is for the run as a whole: replace outranks unknown,
// which outranks watch, which outranks good and asleep.
int level_rank(DriveLevel level);

// The exit status of a run: the worst of its drives that were read, or
// EXIT_UNKNOWN when none was.
int run_exit_status(const CheckRun &run);

// The Nagios state word of an exit status: "OK", "WARNING", "CRITICAL", "UNKNOWN".
QString nagios_state(int exit_status);

} // namespace vellora
