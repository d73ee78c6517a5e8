// A SMART report of any shape gives summary lines without crashing.
#include "fuzz_input.h"
#include "readers/report_summary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString summary = vellora::interpret_smart_summary(vellora::fuzz::input_text(data, size));
    // The temperature line is always there, found or not.
    if (summary.trimmed().isEmpty())
        vellora::fuzz::broken("empty summary");
    return 0;
}
