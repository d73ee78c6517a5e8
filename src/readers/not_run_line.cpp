#include "readers/not_run_line.h"

#include "readers/text_scan.h"

namespace vellora {

namespace {

const QString FAIL = QStringLiteral("fail");

// What the runner and sudo answer instead of smartctl, and what to say.
struct Refusal {
    QStringView sign;
    QString line;
};
const QString PASSWORD_REFUSED =
    QStringLiteral(u"\u26A0 sudo did not accept the password. Type it again and press Save.");
const Refusal REFUSALS[] = {
    {u"No sudo password set.",
     QStringLiteral(u"\u26A0 No password is saved. Type your sudo password above and press Save.")},
    {u"incorrect password attempt", PASSWORD_REFUSED},
    {u"Sorry, try again.", PASSWORD_REFUSED},
    {u"a password is required", QStringLiteral(u"\u26A0 sudo needs a password to read the drive.")},
    {u"is not in the sudoers file",
     QStringLiteral(u"\u26A0 Your account may not use sudo, so the drive could not be read.")},
    {u"Root task timed out.",
     QStringLiteral(u"\u26A0 smartctl did not answer in time; the drive may be busy. Try again later.")},
};
// env's answer when smartctl is not installed: "env: 'smartctl': No such
// file or directory" (the quotes follow the locale).
constexpr QStringView MISSING_PROGRAM = u"No such file or directory";
const QString SMARTCTL_MISSING =
    QStringLiteral(u"\u26A0 smartctl is not installed; install the smartmontools package.");
const QString NOT_RUN = QStringLiteral(u"\u26A0 smartctl did not run: %1");

// Whether any line is smartctl's: its banner ("smartctl 7.3 2022-02-28
// r5338 [x86_64-linux-6.1.0-18-amd64] (local build)", "smartctl version
// 5.38 ..."), a section heading, a message about the device ("/dev/sda:
// Unknown USB bridge ...") or a SMART line of a report cut short.
bool is_smartctl_answer(QStringView answer)
{
    LineReader lines(answer);
    QStringView line;
    while (lines.next(line)) {
        if (line.startsWith(u"smartctl ") || line.startsWith(u"=== START OF") || line.startsWith(u"/dev/")
            || line.contains(u"SMART"))
            return true;
    }
    return false;
}

// The quoted answer is one line of the summary: a line of megabytes would
// hold up the view that shows it.
constexpr qsizetype QUOTED_CHARACTERS = 160;

// The first line with something in it, without sudo's prompt, cut to
// QUOTED_CHARACTERS.
QString first_line(QStringView answer)
{
    LineReader lines(answer);
    QStringView line;
    while (lines.next(line)) {
        if (line.startsWith(u"[sudo] ")) {
            const qsizetype colon = line.indexOf(u": ");
            line = colon < 0 ? QStringView() : line.sliced(colon + 2);
        }
        line = trimmed_end(trimmed_start(line));
        if (line.size() > QUOTED_CHARACTERS)
            return line.first(QUOTED_CHARACTERS).toString() + QChar(0x2026);
        if (!line.isEmpty())
            return line.toString();
    }
    return {};
}

} // namespace

std::optional<SummaryLine> not_run_line(const QString &answer)
{
    if (is_smartctl_answer(answer))
        return std::nullopt;
    for (const Refusal &refusal : REFUSALS) {
        if (answer.contains(refusal.sign))
            return SummaryLine{refusal.line, FAIL};
    }
    if (answer.contains(u"smartctl") && answer.contains(MISSING_PROGRAM))
        return SummaryLine{SMARTCTL_MISSING, FAIL};
    const QString first = first_line(answer);
    return SummaryLine{first.isEmpty() ? NOT_RUN.arg(QStringLiteral("no answer")) : NOT_RUN.arg(first), FAIL};
}

bool password_refused(const QString &answer)
{
    const std::optional<SummaryLine> line = not_run_line(answer);
    return line && line->text == PASSWORD_REFUSED;
}

} // namespace vellora
