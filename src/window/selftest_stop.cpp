#include "window/selftest_panel.h"

#include "readers/nvme_selftest.h"
#include "readers/selftest_progress.h"
#include "tools/nvme.h"
#include "tools/selftest_follow.h"
#include "tools/smartctl.h"
#include "widgets/guard.h"
#include "window/plain_message.h"
#include "window/posting.h"
#include "window/selftest_progress_row.h"
#include "window/selftest_worker.h"

#include <thread>

namespace vellora {

// The stop request may wait on the drive as long as any root task, so it
// runs off the UI thread; the test is followed until its end either way.
// The row's Stop stays disabled until the drive has refused.
void SelfTestPanel::stop_smart_test(const QString &base, SelfTestTool tool, const std::shared_ptr<SelfTestStop> &stop,
                                    const QPointer<SelfTestProgressRow> &row)
{
    const QPointer<SelfTestPanel> self(this);
    std::thread([self, base, tool, stop, row] {
        run_guarded("stop self-test", [&] {
            QString answer;
            bool accepted = false;
            if (tool == SelfTestTool::nvme) {
                const RootRunResult result = stop_nvme_selftest(base);
                answer = result.text;
                accepted = nvme_selftest_stop_accepted(result.text, result.exit_code);
            } else {
                answer = stop_smart_selftest(base);
                accepted = selftest_stop_accepted(answer);
            }
            if (accepted) {
                stop->stop();
                return;
            }
            post_to(self, [answer, row](SelfTestPanel &panel) {
                if (row)
                    row->enable_stop();
                plain_critical(panel.window, QStringLiteral("Error"), answer);
            });
        });
    }).detach();
}

} // namespace vellora
