// A self-test log of any shape gives a verdict of a known kind.
#include "fuzz_input.h"
#include "readers/selftest_status.h"

// Passes the decoded log to both self-test readers and aborts through broken() on the first result
// that fails a check. An empty or meaningless log is no exception: it still needs a known tag and
// a message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString log = vellora::fuzz::input_text(data, size);
    const vellora::SelfTestVerdict verdict = vellora::parse_selftest_summary(log);
    static const QStringList TAGS = {QStringLiteral("success"), QStringLiteral("fail"), QStringLiteral("caution"),
                                     QStringLiteral("info")};
    if (!TAGS.contains(verdict.tag))
        vellora::fuzz::broken("unknown verdict tag");
    if (verdict.msg.isEmpty())
        vellora::fuzz::broken("empty verdict message");
    // The line is optional, but when present it must be a verbatim piece of the log, not text
    // rebuilt from its fields.
    if (verdict.latest_line && !log.contains(*verdict.latest_line))
        vellora::fuzz::broken("verdict line that is not in the log");
    for (const QString &entry : vellora::selftest_entry_lines(log)) {
        if (!log.contains(entry))
            vellora::fuzz::broken("entry line that is not in the log");
    }
    return 0;
}
