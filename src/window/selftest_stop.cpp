#include "window/selftest_panel.h"

#include "tools/selftest_follow.h"
#include "tools/smartctl.h"
#include "window/guard.h"
#include "window/plain_message.h"
#include "window/posting.h"

#include <thread>

namespace vellora {

namespace {

bool stop_accepted(const QString &answer)
{
    return answer.contains(QLatin1String("Self-testing aborted!"))
        || answer.contains(QLatin1String("Self-test aborted"));
}

} // namespace

// -X may wait on the drive as long as any root task, so it runs off the UI
// thread; the test is followed until its end either way.
void SelfTestPanel::stop_smart_test(const QString &base, const std::shared_ptr<SelfTestStop> &stop)
{
    const QPointer<SelfTestPanel> self(this);
    std::thread([self, base, stop] {
        run_guarded("stop self-test", [&] {
            const QString answer = stop_smart_selftest(base);
            if (stop_accepted(answer)) {
                stop->stop();
                return;
            }
            post_to(self,
                    [answer](SelfTestPanel &panel) { plain_critical(panel.window, QStringLiteral("Error"), answer); });
        });
    }).detach();
}

} // namespace vellora
