#pragma once

#include "engine/drive_assessment.h"
#include "readers/report_block.h"

#include <QString>

namespace vellora {

// The words every face shows for a level and its reasons, from one table.

// "Good", "Watch", "Replace", "Unknown", "Asleep".
QString level_word(DriveLevel level);

// The style a level is shown in, in the views' table of named styles:
// "success", "caution", "fail", or empty for unknown and asleep.
QString level_style(DriveLevel level);

// The level as a lower-case key for machines: "good", "watch", "replace",
// "unknown", "asleep".
QString level_key(DriveLevel level);

// A reason in a few words: "1208 reallocated sectors", "wear past the rated life".
QString reason_words(const Reason &reason);

// What a level says in short: the first reason of a watch or replace, "no
// warning signs" for good, "no health verdict from the drive" for unknown,
// "not woken" for asleep.
QString level_reason_words(const Assessment &assessment);

// "Overall: Replace – 16 sectors waiting to be remapped.", in the SMART view's
// style of the level: success, caution, fail, or none for unknown and asleep.
StyledLine overall_line(const Assessment &assessment);

} // namespace vellora
