#include "tools/volume_tools.h"
#include "window/vellora_app.h"
#include "window/view_text.h"
#include "window/volume_list.h"

#include "support/fake_tools.h"
#include "tools/command_runner.h"
#include "window_access.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <csignal>
#include <memory>

using vellora::VelloraApp;
using vellora::test::FakeTools;
using vellora::test::fixture;
using vellora::test::mount_point_of;
using vellora::test::shown_lines;
using vellora::test::widget;

namespace {

using MountMap = QHash<QString, QString>;

const QByteArray HEADING = "Filesystem     Type      Size  Used Avail Use% Mounted on\n";

// Answers blkid -s UUID -o value DEVICE from a table of "device uuid" lines;
// a device not in it gets no answer.
QByteArray blkid_table(const QByteArray &rows)
{
    // The sixth argument is the device, after -s UUID -o value and the two dashes. The quoted EOF
    // keeps the shell from expanding anything in the rows, and each row must end in a line feed or
    // the closing EOF would not stand on its own line.
    return "while read -r dev uuid; do\n"
           "  [ \"$dev\" = \"$6\" ] && { printf '%s\\n' \"$uuid\"; exit 0; }\n"
           "done <<'EOF'\n"
        + rows + "EOF\n";
}

// n data rows /dev/sd1 ... /dev/sdN mounted at /mnt/1 ... /mnt/N.
QByteArray numbered_rows(int n)
{
    QByteArray out = HEADING;
    for (int i = 1; i <= n; ++i)
        out += "/dev/sd" + QByteArray::number(i) + " ext4 10G 1G 9G 10% /mnt/" + QByteArray::number(i) + "\n";
    return out;
}

QString numbered_line(int i, const QString &uuid)
{
    // A negative width pads on the right: /dev/sd1 has 8 characters and gets 4 blanks, while
    // longer text is not cut. The sizes are written out because numbered_rows gives each row the
    // same 10G and 9G.
    return QStringLiteral("%1 [UUID:%2]    10G total     9G free")
        .arg(QStringLiteral("/dev/sd%1").arg(i), -12)
        .arg(uuid, -12);
}

// The mount point the window keeps for each line it shows.
MountMap shown_mounts(VelloraApp &app)
{
    // Keyed by the text of the line, so two identical lines give one entry. Lines without a mount
    // point are left out, and a comparison with the expected map then shows them as missing.
    MountMap mounts;
    for (const QString &line : shown_lines(app)) {
        const QString mount = mount_point_of(app, line);
        if (!mount.isEmpty())
            mounts.insert(line, mount);
    }
    return mounts;
}

// Plain sh stand-ins, first on PATH, for cases where the recording fakes
// would queue behind their own lock on a busy machine. Scripts find their
// folder in $TOOLS.
class PlainTools {
public:
    // The folder goes in front of PATH instead of replacing it, so the scripts still find sleep,
    // cat and the like. Declare this object before the window: it is then destroyed after it, and
    // PATH stays in place for the window's whole life.
    PlainTools()
        : saved_path(qgetenv("PATH"))
    {
        qputenv("PATH", folder.path().toLocal8Bit() + ':' + saved_path);
        qputenv("TOOLS", folder.path().toLocal8Bit());
    }
    ~PlainTools()
    {
        qputenv("PATH", saved_path);
        qunsetenv("TOOLS");
    }

    void tool(const QString &name, const QByteArray &body) const
    {
        // Opening for writing empties an existing script, so a tool can be redefined. The file is
        // closed on return, which writes out its buffer before a test runs it. A failed QVERIFY
        // leaves only this function: the failure is recorded, but the calling test goes on.
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    // A df that prints text.
    void df_prints(const QByteArray &text) const { tool(QStringLiteral("df"), "cat <<'EOF'\n" + text + "EOF\n"); }

    QByteArray read_file(const QString &name) const
    {
        QFile file(folder.filePath(name));
        // A file that was not written reads as empty, which callers take to mean that the script
        // never got that far.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;

private:
    QByteArray saved_path;
};

bool process_gone(const QByteArray &pid_text)
{
    // Text that is no number becomes 0, and kill with pid 0 would address the test's own process
    // group, hence the check for a positive pid. Signal 0 sends nothing and only asks whether the
    // process exists; a zombie still does, so true also means it was reaped.
    const pid_t pid = pid_text.trimmed().toInt();
    return pid > 0 && ::kill(pid, 0) != 0;
}

} // namespace

class TestVolumeList : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each data row. Run limits set through set_run_limits outlast the
    // test that set them, so without this a short df limit would carry over into the next one.
    void cleanup() { vellora::set_run_limits({}); }

    void listing_data()
    {
        QTest::addColumn<QByteArray>("df_out");
        QTest::addColumn<int>("df_rc");
        QTest::addColumn<QByteArray>("blkid_script");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<MountMap>("mounts");
        // An empty pattern means that the output view must stay empty; otherwise the pattern has
        // to match the text shown.
        QTest::addColumn<QString>("output_pattern");

        // There is no row for /dev/sdc1, so its query gets no answer and its line shows "root".
        // The answer "blkid:" for /dev/sdc2 looks like an error prefix but has to be shown as it
        // is.
        const QByteArray uuids = blkid_table("/dev/nvme0n1p2 0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9\n"
                                             "/dev/sdb1 6A3B-1C2D\n"
                                             "/dev/sdc2 blkid:\n"
                                             "/dev/sda1 A1B2-C3D4\n"
                                             "/dev/sdd1 1111-2222\n");
        const QString nvme = "/dev/nvme0n1p2 [UUID:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9]   468G total   244G free";
        // Device and UUID are padded to 12 characters: 6A3B-1C2D has 9 and gets 3 blanks. The nvme
        // line above exceeds both widths and is shown in full.
        const QString sdb1 = "/dev/sdb1    [UUID:6A3B-1C2D   ]   1.9T total   776G free";
        const QString sdc1 = "/dev/sdc1    [UUID:root        ]   916G total   450G free";
        const QString sdc2 = "/dev/sdc2    [UUID:blkid:      ]   916G total   770G free";
        const QString sda1 = "/dev/sda1    [UUID:A1B2-C3D4   ]    50G total    20G free";
        QTest::newRow("mixed table: filters, blanks in mount points, root for no answer")
            << fixture("df/mixed-table.txt") << 0 << uuids << QStringList{nvme, sdb1, sdc1, sdc2, sda1}
            << MountMap{{nvme, "/"},
                        {sdb1, "/media/user/My Passport"},
                        {sdc1, "/srv/backup"},
                        {sdc2, "/srv/backup 2"},
                        {sda1, "/srv/run"}}
            << "";

        // A table without rows is a valid answer: an empty list and no error.
        QTest::newRow("heading only") << HEADING << 0 << uuids << QStringList() << MountMap() << "";

        // One file system df could not read: the others are still listed.
        QTest::newRow("full table but non-zero exit")
            << fixture("df/mixed-table.txt") << 1 << uuids << QStringList{nvme, sdb1, sdc1, sdc2, sda1}
            << MountMap{{nvme, "/"},
                        {sdb1, "/media/user/My Passport"},
                        {sdc1, "/srv/backup"},
                        {sdc2, "/srv/backup 2"},
                        {sda1, "/srv/run"}}
            << "^Error listing volumes: df exited with status 1\n$";

        // Here the only row is unreadable, so nothing can be listed and the error speaks of the
        // output as a whole. The next case has one good row left, and its error quotes the bad one
        // instead.
        QTest::newRow("df output not UTF-8") << HEADING + "/dev/sda1 ext4 50G 30G 20G 60% /media/\xff\xfe\n"
                                             << 0 << uuids << QStringList() << MountMap()
                                             << "^Error listing volumes: df printed text that is not valid UTF-8\n$";

        const QString good = "/dev/sda1    [UUID:A1B2-C3D4   ]    50G total    20G free";
        QTest::newRow("a row not UTF-8 is left out, the others stay")
            << HEADING + "/dev/sdb1 ext4 1T 1G 1T 1% /media/caf\xe9\n/dev/sda1 ext4 50G 30G 20G 60% /srv\n"
            << 0 << uuids << QStringList{good} << MountMap{{good, "/srv"}}
            << "^Error listing volumes: df printed a row that is not valid UTF-8: "
               "/dev/sdb1 ext4 1T 1G 1T 1% /media/caf\uFFFD\n$";

        // The mount point is looked up by the text of the line, so the second of two identical
        // lines overwrites the first one's entry.
        const QString twin = "/dev/sde1    [UUID:root        ]   100G total    90G free";
        QTest::newRow("same line twice: both shown, the later mount point kept")
            << HEADING + "/dev/sde1 ext4 100G 10G 90G 10% /mnt/a\n/dev/sde1 ext4 100G 10G 90G 10% /mnt/b\n"
            << 0 << QByteArray() << QStringList{twin, twin} << MountMap{{twin, "/mnt/b"}} << "";

        // The second query prints bytes that are not UTF-8: the rows before it stay.
        QTest::newRow("failure in the middle keeps the rows before it")
            << numbered_rows(3) << 0
            << QByteArray("[ \"$6\" = /dev/sd2 ] && printf 'bad \\377\\n' || echo \"U$6\" | tr -d /\n")
            << QStringList{numbered_line(1, "Udevsd1")} << MountMap{{numbered_line(1, "Udevsd1"), "/mnt/1"}}
            << "^Error listing volumes: .+\n$";
    }

    void listing()
    {
        QFETCH(QByteArray, df_out);
        QFETCH(int, df_rc);
        QFETCH(QByteArray, blkid_script);
        QFETCH(QStringList, lines);
        QFETCH(MountMap, mounts);
        QFETCH(QString, output_pattern);

        FakeTools tools;
        // Answers have to be set before the window is created, since the checks follow its
        // construction directly.
        tools.answer("df", df_out, {}, df_rc);
        tools.script("blkid", blkid_script);
        VelloraApp app;

        QCOMPARE(shown_lines(app), lines);
        QCOMPARE(shown_mounts(app), mounts);
        const QString output = widget<QTextEdit>(app, "output_box")->toPlainText();
        if (output_pattern.isEmpty())
            QCOMPARE(output, QString());
        else
            QVERIFY2(QRegularExpression(output_pattern).match(output).hasMatch(), qPrintable(output));
        // The type column that the rows here carry comes from -T, and the short sizes such as 10G
        // from -h.
        QCOMPARE(tools.args("df", 1), QStringList{"-hT"});
    }

    // One query per listed row, each with the device as a single argument.
    void blkid_asked_per_listed_row()
    {
        FakeTools tools;
        tools.answer("df", fixture("df/mixed-table.txt"));
        VelloraApp app;

        QStringList asked;
        for (int call = 1; call <= tools.call_count("blkid"); ++call) {
            const QStringList args = tools.args("blkid", call);
            // "--": a device field such as "-V" must not read as an option.
            QCOMPARE(args.mid(0, 5), (QStringList{"-s", "UUID", "-o", "value", "--"}));
            QCOMPARE(args.size(), 6);
            asked << args.last();
        }
        // Queries run side by side, so the order in which their calls were recorded can change
        // from run to run. Sorting leaves only the question of which devices were asked.
        asked.sort();
        QCOMPARE(asked, (QStringList{"/dev/nvme0n1p2", "/dev/sda1", "/dev/sdb1", "/dev/sdc1", "/dev/sdc2"}));
    }

    void blkid_takes_no_device_field_for_an_option()
    {
        FakeTools tools;
        tools.answer("df", HEADING + "-V ext4 1G 1M 1G 1% /mnt/odd\n");
        VelloraApp app;
        // Checked first: if the row had been filtered out there would be no call whose arguments
        // could be read.
        QCOMPARE(tools.call_count("blkid"), 1);
        QCOMPARE(tools.args("blkid", 1), (QStringList{"-s", "UUID", "-o", "value", "--", "-V"}));
    }

    void refresh_rebuilds_and_keeps_earlier_output()
    {
        FakeTools tools;
        tools.answer("df", numbered_rows(2));
        tools.answer("blkid", "U\n");
        VelloraApp app;
        auto *volumes_box = widget<QListWidget>(app, "volumes_box");
        auto *output_box = widget<QTextEdit>(app, "output_box");
        output_box->setPlainText(QStringLiteral("earlier report\n"));
        {
            // A selection to be dropped, without a drive report.
            const QSignalBlocker quiet(volumes_box);
            volumes_box->setCurrentRow(1);
        }

        tools.answer("df", numbered_rows(1));
        vellora::test::widget<vellora::VolumeList>(app, QStringLiteral("volume_list"))->list_volumes();
        QCOMPARE(shown_lines(app), QStringList{numbered_line(1, "U")});
        QCOMPARE(shown_mounts(app), (MountMap{{numbered_line(1, "U"), "/mnt/1"}}));
        // The line shown before the refresh must lose its mount point too, or an outdated line
        // could still lead to a volume that is gone.
        QCOMPARE(mount_point_of(app, numbered_line(2, "U")), QString());
        QVERIFY(volumes_box->selectedItems().isEmpty());

        // df's own message names what failed; the rows it did print stay.
        tools.answer("df", numbered_rows(1), "df: /mnt/gone: Stale file handle\n", 1);
        vellora::test::widget<vellora::VolumeList>(app, QStringLiteral("volume_list"))->list_volumes();
        QCOMPARE(shown_lines(app), QStringList{numbered_line(1, "U")});
        QCOMPARE(output_box->toPlainText(),
                 QStringLiteral("earlier report\nError listing volumes: df: /mnt/gone: Stale file handle\n"));

        // The same message on stderr as before, but no row below the heading. The list is emptied,
        // and the error now gives the exit status instead of df's own words.
        tools.answer("df", HEADING, "df: /mnt/gone: Stale file handle\n", 1);
        vellora::test::widget<vellora::VolumeList>(app, QStringLiteral("volume_list"))->list_volumes();
        QCOMPARE(volumes_box->count(), 0);
        QCOMPARE(mount_point_of(app, numbered_line(1, "U")), QString());
        QVERIFY(output_box->toPlainText().endsWith(QStringLiteral("Error listing volumes: df exited with status 1\n")));
    }

    // Queries that finish in the reverse order still fill the list in df order.
    void order_kept_when_answers_come_out_of_order()
    {
        PlainTools tools;
        tools.df_prints(numbered_rows(6));
        // Row n sleeps for 0.(7 - n) seconds: /dev/sd1 answers after 0.6 s and /dev/sd6 after 0.1
        // s, so the last row is ready first.
        tools.tool("blkid", "n=${6#/dev/sd}\nsleep \"0.$((7 - n))\"\necho \"U$n\"\n");
        VelloraApp app;

        QStringList expected;
        for (int i = 1; i <= 6; ++i)
            expected << numbered_line(i, QStringLiteral("U%1").arg(i));
        QCOMPARE(shown_lines(app), expected);
    }

    // Each query answers only once all of them have started: run one after
    // another, the first would hit its time limit and show "root".
    void queries_run_at_once()
    {
        PlainTools tools;
        tools.df_prints(numbered_rows(5));
        // Each script leaves a started file and waits until five exist, the number of rows printed
        // by df. Changing one number without the other would make the queries wait until their
        // limit, or let them pass without all having started.
        tools.tool("blkid",
                   ": > \"$TOOLS/started.${6#/dev/}\"\n"
                   "until [ \"$(ls \"$TOOLS\" | grep -c '^started\\.')\" -ge 5 ]; do sleep 0.02; done\n"
                   "echo \"U${6#/dev/sd}\"\n");
        VelloraApp app;

        QStringList expected;
        for (int i = 1; i <= 5; ++i)
            expected << numbered_line(i, QStringLiteral("U%1").arg(i));
        QCOMPARE(shown_lines(app), expected);
    }

    // Each query notes when it ran; those spans lie within the real ones, so
    // their largest overlap can only understate how many ran at once.
    void at_most_sixteen_queries_at_once()
    {
        // More rows than may run at once, so the cap has to take effect; with 16 rows or fewer the
        // upper bound would hold even without one.
        constexpr int ROWS = 24;
        PlainTools tools;
        tools.df_prints(numbered_rows(ROWS));
        // Start and end are taken in nanoseconds around a sleep of 0.3 s, long enough for
        // neighbouring queries to overlap clearly.
        tools.tool("blkid",
                   "s=$(date +%s%N)\nsleep 0.3\n"
                   "echo \"$s $(date +%s%N)\" > \"$TOOLS/span.${6#/dev/sd}\"\necho U\n");
        VelloraApp app;

        QCOMPARE(shown_lines(app).size(), ROWS);
        QList<std::pair<qint64, qint64>> spans;
        for (int row = 1; row <= ROWS; ++row) {
            const QList<QByteArray> ends = tools.read_file(QStringLiteral("span.%1").arg(row)).trimmed().split(' ');
            // A missing span file splits into one empty piece, so a query that never finished is
            // caught here and does not count as a span of zeros.
            QCOMPARE(ends.size(), 2);
            spans.append({ends[0].toLongLong(), ends[1].toLongLong()});
        }
        qsizetype most = 0;
        for (const auto &span : spans) {
            // The number running can only rise when a span starts, so looking at the starts is
            // enough to find the peak. The end is exclusive: for spans 0 to 3, 1 to 4 and 3 to 6,
            // the count at 3 is two, as the first is already over. Each span counts itself, so it
            // takes at least 2 to show any overlap.
            most = std::max(most, std::count_if(spans.cbegin(), spans.cend(), [&](const auto &other) {
                                return other.first <= span.first && span.first < other.second;
                            }));
        }
        QVERIFY2(most >= 2 && most <= vellora::MAX_UUID_QUERIES, qPrintable(QString::number(most)));
    }

    // Hung queries end at the runner's limit with no answer: "root", while
    // the others keep their own answers and places.
    void hung_queries_show_root()
    {
        PlainTools tools;
        tools.df_prints(numbered_rows(5));
        // With exec the sleep takes the place of the shell, so ending the process that was started
        // ends the sleep too and leaves no child behind.
        tools.tool("blkid", "case $6 in /dev/sd2|/dev/sd3|/dev/sd5) exec sleep 60;; esac\necho \"U${6#/dev/sd}\"\n");
        vellora::VelloraOptions options;
        options.run_limits.query = std::chrono::seconds(2);
        VelloraApp app(options);

        QCOMPARE(shown_lines(app),
                 (QStringList{numbered_line(1, "U1"), numbered_line(2, "root"), numbered_line(3, "root"),
                              numbered_line(4, "U4"), numbered_line(5, "root")}));
        // A query that runs out of time counts as no answer, not as a failure of the listing, so
        // nothing is reported.
        QCOMPARE(widget<QTextEdit>(app, "output_box")->toPlainText(), QString());
    }

    void df_failures_data()
    {
        QTest::addColumn<QByteArray>("df_script");
        QTest::addColumn<int>("limit_ms");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("hangs");

        // The script notes its pid before it hangs, and exec keeps that pid, so the file names the
        // very process that must be gone afterwards.
        QTest::newRow("hangs") << QByteArray("echo $$ > \"$TOOLS/pid\"\nexec sleep 60\n") << 2000
                               << "df did not finish within 2 s" << true;
        // SIGTERM has no effect on this shell, so only the kill after the grace period can end it.
        // The message is the same as for a df that gives way at once.
        QTest::newRow("hangs and ignores SIGTERM")
            << QByteArray("trap '' TERM\necho $$ > \"$TOOLS/pid\"\nwhile :; do sleep 0.05; done\n") << 2000
            << "df did not finish within 2 s" << true;
        // The limit of 60 s is far beyond what this script needs, so the error can only come from
        // the signal and not from the time limit.
        QTest::newRow("killed by a signal")
            << QByteArray("kill -KILL $$\n") << 60000 << "df was ended by a signal" << false;
        QTest::newRow("exits non-zero") << QByteArray("echo 'df: /x: Input/output error' >&2\nexit 1\n") << 60000
                                        << "df exited with status 1" << false;
    }

    void df_failures()
    {
        QFETCH(QByteArray, df_script);
        QFETCH(int, limit_ms);
        QFETCH(QString, message);
        QFETCH(bool, hangs);

        PlainTools tools;
        tools.tool("df", df_script);
        vellora::RunLimits limits;
        limits.df = std::chrono::milliseconds(limit_ms);
        // A df that ignores SIGTERM is killed this much later.
        limits.term_grace = std::chrono::milliseconds(200);
        // run_df() is called without a window here, so the limits are set directly instead of
        // through VelloraOptions.
        vellora::set_run_limits(limits);
        try {
            vellora::run_df();
            QFAIL("no failure");
        } catch (const vellora::CommandError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        if (hangs) {
            // Ended and reaped: not even a zombie is left.
            QVERIFY2(!tools.read_file("pid").isEmpty(), "df did not start in time");
            QVERIFY(process_gone(tools.read_file("pid")));
        }
    }

    void df_missing()
    {
        QTemporaryDir empty;
        const QByteArray saved_path = qgetenv("PATH");
        // PATH is replaced, not extended, so that the machine's real df cannot be found either.
        qputenv("PATH", empty.path().toLocal8Bit());
        QString message;
        try {
            vellora::run_df();
        } catch (const vellora::CommandError &e) {
            message = QString::fromUtf8(e.what());
        }
        // PATH is restored before the check, because a failing QVERIFY2 returns at once and would
        // leave the following tests without any tools. For the same reason the message is stored
        // and not checked in the handler.
        qputenv("PATH", saved_path);
        QVERIFY2(message.startsWith("df could not be started: "), qPrintable(message));
    }

    // The real df and blkid of this machine: the root file system is listed.
    void real_tools_list_the_root_file_system()
    {
        QVERIFY(!qgetenv("PATH").contains("fakebin"));
        VelloraApp app;
        QCOMPARE(widget<QTextEdit>(app, "output_box")->toPlainText(), QString());
        const QStringList roots = shown_mounts(app).keys(QStringLiteral("/"));
        QCOMPARE(roots.size(), 1);
        QVERIFY(shown_lines(app).contains(roots.first()));
        // Sizes and UUID differ from machine to machine, so only the shape of the line is checked.
        // The UUID part accepts any text, including "root" for a file system that blkid does not
        // answer for.
        static const QRegularExpression line_shape(QStringLiteral("^\\S+ +\\[UUID:.+\\] +\\S+ total +\\S+ free$"));
        QVERIFY2(line_shape.match(roots.first()).hasMatch(), qPrintable(roots.first()));
    }
};

QTEST_MAIN(TestVolumeList)
#include "tst_volume_list.moc"
