#pragma once

#include "engine/drive_assessment.h"

#include <QString>

namespace vellora {

// The words every face shows for a level and its reasons, kept in one place
// so that the window, the terminal and the monitors say the same.

// "Good", "Watch", "Replace", "Unknown", "Asleep".
QString level_word(DriveLevel level);

// The level as a lower-case key for machines: "good", "watch", "replace",
// "unknown", "asleep".
QString level_key(DriveLevel level);

// A reason in a few words, e.g. "8 reallocated sectors", "41151 power-on hours".
QString reason_words(const Reason &reason);

} // namespace vellora
