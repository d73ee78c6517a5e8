// The ways a privileged tool is started: what each runs, and that each
// answers by the same rules as a root task through sudo -S.
#include "tools/command_runner.h"
#include "tools/password_store.h"
#include "tools/root_runner.h"

#include "support/fake_tools.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace vellora;
using vellora::test::FakeTools;

// Lets RootMode be the type of a table column.
Q_DECLARE_METATYPE(RootMode)

namespace {

// env comes before the tool to force the C locale, so the tool's own arguments start at index 3.
const QStringList SMARTCTL = {QStringLiteral("env"), QStringLiteral("LC_ALL=C"), QStringLiteral("smartctl"),
                              QStringLiteral("-i"), QStringLiteral("/dev/sda")};

} // namespace

class TestRootRunner : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answer_follows_the_root_task_rules_data();
    void answer_follows_the_root_task_rules();
    void time_limit_holds_without_sudo();
};

// Runs before each table row, so the stored password is there whether or not the row needs it.
void TestRootRunner::init()
{
    set_sudo_password(QStringLiteral("secret"));
}

// The stored password is shared state; an empty one replaces it after each row.
void TestRootRunner::cleanup()
{
    set_sudo_password(QString());
}

void TestRootRunner::answer_follows_the_root_task_rules_data()
{
    QTest::addColumn<RootMode>("mode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QString>("sudo_password"); // the one sudo asks for; empty: none asked
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<bool>("password_required");
    QTest::addColumn<int>("sudo_calls");

    const QByteArray refusal = "sudo: a password is required\n";
    // Three modes with four rows each give twelve rows. The answers are the same in each mode;
    // what differs is the number of sudo calls, 1 through sudo and 0 when started directly.
    for (const auto &[mode, name, sudo_calls] :
         {std::tuple{RootMode::sudo_password, "sudo -S", 1}, std::tuple{RootMode::sudo_no_prompt, "sudo -n", 1},
          std::tuple{RootMode::direct, "direct", 0}}) {
        // Both streams are joined, stdout first, and the last line end is dropped.
        QTest::addRow("%s: output of both streams", name)
            << mode << QByteArray("out\n") << QByteArray("err\n") << 0 << ""
            << "out\nerr" << true << false << sudo_calls;
        QTest::addRow("%s: nothing printed", name) << mode << QByteArray() << QByteArray() << 0 << ""
                                                   << "(no output)" << true << false << sudo_calls;
        QTest::addRow("%s: failed silently", name) << mode << QByteArray() << QByteArray() << 1 << ""
                                                   << "Root task failed with code 1" << false << false << sudo_calls;
        // Here the tool itself prints sudo's refusal. password_required must stay false, so this
        // wording together with exit code 1 is not enough to report that sudo wants a password.
        QTest::addRow("%s: tool's own words about a password", name)
            << mode << QByteArray() << refusal << 1 << ""
            << "sudo: a password is required" << false << false << sudo_calls;
    }
    // sudo refuses before the tool is started, so the tool's "never" must not show up in the text.
    QTest::newRow("sudo -n: a password would be needed")
        << RootMode::sudo_no_prompt << QByteArray("never") << QByteArray() << 0 << "secret"
        << "sudo: a password is required" << false << true << 1;
    // The fake sudo wants the same "secret" that init() stored.
    QTest::newRow("sudo -S: the password is given")
        << RootMode::sudo_password << QByteArray("out") << QByteArray() << 0 << "secret"
        << "out" << true << false << 1;
}

void TestRootRunner::answer_follows_the_root_task_rules()
{
    QFETCH(RootMode, mode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, rc);
    QFETCH(QString, sudo_password);
    QFETCH(QString, text);
    QFETCH(bool, succeeded);
    QFETCH(bool, password_required);
    QFETCH(int, sudo_calls);

    FakeTools tools;
    tools.answer(QStringLiteral("smartctl"), out, err, rc);
    if (!sudo_password.isEmpty())
        tools.accept_password(sudo_password);

    const RootRunResult result = run_as_root(SMARTCTL, mode);

    QCOMPARE(result.text, text);
    QCOMPARE(result.succeeded, succeeded);
    QCOMPARE(result.password_required, password_required);
    QCOMPARE(tools.call_count(QStringLiteral("sudo")), sudo_calls);
    // When sudo refuses there is no call of the tool to look at. Otherwise mid(3) drops env,
    // LC_ALL=C and smartctl, which leaves -i and /dev/sda.
    if (!password_required)
        QCOMPARE(tools.args(QStringLiteral("smartctl"), 1), SMARTCTL.mid(3));
}

void TestRootRunner::time_limit_holds_without_sudo()
{
    FakeTools tools;
    // exec puts sleep in the shell's place, so the process that meets the limit is the sleeping
    // one and not a shell with a child.
    tools.script(QStringLiteral("smartctl"), "exec sleep 60\n");

    // With 500 ms against a sleep of 60 s, the limit has to end the run, and direct mode leaves
    // sudo out of it.
    const RootRunResult result = run_as_root(SMARTCTL, RootMode::direct, 500ms);

    QCOMPARE(result.text, QStringLiteral("Root task timed out."));
    QVERIFY(!result.succeeded);
}

QTEST_GUILESS_MAIN(TestRootRunner)
#include "tst_root_runner.moc"
