/*
 * Joins each drive's heading and summary lines into plain text, dropping the line styles; a run
 * without drives gives an empty string.
 */
#include "check/check_forms.h"

namespace vellora {

QString human_output(const CheckRun &run)
{
    QString out;
    for (const CheckedDrive &drive : run.drives) {
        out += drive_heading(drive) + QLatin1Char('\n');
        for (const StyledLine &line : shown_summary(drive))
            out += line.text + QLatin1Char('\n');
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace vellora
