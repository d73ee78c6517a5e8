// The drive history in the window: the SMART view's history line, the Drive
// History window and its CSV, Forget History, and a broken file moved aside.
#include "engine/history_report.h"
#include "message_box_catcher.h"
#include "support/fake_tools.h"
#include "tools/password_store.h"
#include "window/vellora_app.h"
#include "window_access.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using vellora::VelloraApp;
using vellora::test::FakeTools;
using vellora::test::fill_volumes;
using vellora::test::fixture;
using vellora::test::MessageBoxCatcher;
using vellora::test::widget;

namespace {

// The fake smartctl ignores its arguments and prints the report file, so a test sets the drive's
// whole answer by writing that one file.
const QByteArray SMARTCTL_SCRIPT = "cat \"$FAKE_DIR/report\"\n";
// Answers by the first argument alone: -o prints a name and size table, -nrpo the devices with
// their mount points, and any other call prints nothing. The doubled backslashes reach the shell
// as \n for printf to expand, while the single ones end the script's own lines.
const QByteArray LSBLK_SCRIPT = "case \"$1\" in\n"
                                "-o) printf 'NAME SIZE\\nsdb 1.8T\\n' ;;\n"
                                "-nrpo) printf '/dev/sdb \\n/dev/sdb1 /mnt/b\\n' ;;\n"
                                "esac\n";

// line_before_rule compares whole blocks with this, so a rule of any other length in the view
// would no longer be found.
const QString RULE = QString(40, QLatin1Char('-'));
// Compared word for word with the view's line; a change to the wording in the window has to be
// repeated here.
const QString FIRST = "First check of this drive on this computer; later checks will show what changed.";

// The history file of the scenario tools set up.
QString history_file(const FakeTools &tools)
{
    // The tests seed, damage and look for the file at this path, so it has to be the one the
    // window itself uses under the fakes' folder.
    return tools.dir() + "/data/vellora/history.sqlite";
}

// The SMART view line before the rule, and its background colour's style.
QPair<QString, QString> line_before_rule(const QTextEdit *view)
{
    // Looks one block ahead and returns the block whose successor is exactly the rule. After the
    // last block, next() is invalid and its text is empty, so the search simply ends.
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        if (block.next().text() != RULE)
            continue;
        // Only the block's first fragment is examined; a background that starts later in the line
        // would go unnoticed.
        const QColor colour = block.begin().fragment().charFormat().background().color();
        // No brush gives "" and #f5d6d6 gives "fail". Any other colour is returned by its name, so
        // that a failed comparison prints what was really shown.
        const QString style = block.begin().fragment().charFormat().background().style() == Qt::NoBrush ? ""
            : colour.name() == "#f5d6d6"                                                                ? "fail"
                                                                                                        : colour.name();
        return {block.text(), style};
    }
    // Without a rule both halves are empty. That equals none of the expected lines, so a retrying
    // comparison can go on waiting while the view is still being filled.
    return {};
}

// The entries of the Options menu, in order.
QList<QAction *> options_menu_actions(const VelloraApp &app)
{
    // Needs both the text and a menu to match. An empty result makes the later indexOf give -1,
    // which the caller checks before it uses the position.
    for (const QToolButton *button : app.findChildren<QToolButton *>()) {
        if (button->text() == "Options" && button->menu())
            return button->menu()->actions();
    }
    return {};
}

// Presses button of the next question box, from inside its own event loop;
// notes its text and the button Enter would press.
void answer_next_question(QMessageBox::StandardButton button, QString *text,
                          QMessageBox::StandardButton *default_button = nullptr)
{
    // Call this before the action that opens the box: the action does not return until the box is
    // closed, so only a timer already queued can press the button. The pointers are written when
    // the timer fires and must still be valid then.
    QTimer::singleShot(10, [button, text, default_button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The cast also gives null when no modal widget is open, so the function arms itself again
        // every 10 ms until a question box appears. There is no limit on the attempts.
        if (!box) {
            answer_next_question(button, text, default_button);
            return;
        }
        *text = box->text();
        // Read before the click, which ends the box.
        if (default_button)
            *default_button = box->standardButton(box->defaultButton());
        box->button(button)->click();
    });
}

// A window over one volume whose drive answers report.
struct Scenario {
    // Fills in the fakes and the options only; the tests build the window from options afterwards,
    // when every tool it may run already has an answer.
    explicit Scenario(const QByteArray &report)
    {
        // Names the partition sdb1, while the lsblk fake lists both it and its disk /dev/sdb.
        tools.answer("findmnt", "/dev/sdb1\n");
        tools.script("lsblk", LSBLK_SCRIPT);
        tools.script("smartctl", SMARTCTL_SCRIPT);
        tools.write_file("report", report);
        // Makes every device path count as present, so the test machine needs no sdb of its own.
        options.device_exists = [](const QString &) { return true; };
        // Stands in for the file dialog. It captures this and reads csv_path only when called,
        // which is why the path may be assigned on the next line; a copied Scenario would still
        // point at the first one.
        options.choose_save_file = [this](QWidget *, const QString &) { return csv_path; };
        csv_path = tools.dir() + "/history.csv";
    }

    // Each test declares its Scenario before the window, so the window is destroyed first and the
    // fakes outlast it.
    FakeTools tools;
    vellora::VelloraOptions options;
    QString csv_path;
};

} // namespace

class TestDriveHistory : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. The password is set through a free
    // function rather than on a window, and is in place before any window is built.
    void init() { vellora::set_sudo_password("secret"); }
    void report_and_history_window_data();
    void report_and_history_window();
    void forget_history();
    void broken_history_is_moved_aside();
};

void TestDriveHistory::report_and_history_window_data()
{
    QTest::addColumn<QString>("fixture_file");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QByteArray>("earlier"); // a report recorded three days before, if any
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QStringList>("verdicts"); // the table's verdict column, top to bottom

    QTest::newRow("first check") << "report-ata-hdd-when-failed-column-passed.txt"
                                 << "WD-WMATV0999999" << QByteArray() << FIRST << "" << QStringList{"PASSED"};
    // Kept in UTC but turned into a local date for the expected line, since that is the date
    // shown: 23:30 UTC in a zone two hours ahead reads as the next day.
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addDays(-3);
    QTest::newRow("verdict turned FAILED")
        << "report-ata-hdd-when-failed-column-failed.txt"
        << "S2H7J9AB506092"
        << QByteArray("Device Model:     SAMSUNG HD204UI\nSerial Number:    S2H7J9AB506092\n"
                      "SMART overall-health self-assessment test result: PASSED\n")
        << "Since " + earlier.toLocalTime().date().toString(Qt::ISODate)
            + ": firmware check went from PASSED to FAILED."
        << "fail" << QStringList{"FAILED", "PASSED"};
}

void TestDriveHistory::report_and_history_window()
{
    QFETCH(QString, fixture_file);
    QFETCH(QString, serial);
    QFETCH(QByteArray, earlier);
    QFETCH(QString, line);
    QFETCH(QString, style);
    QFETCH(QStringList, verdicts);

    Scenario scenario(fixture("smartctl/" + fixture_file));
    // Has to happen before the drive is read, so that the window's own check becomes the second
    // record. Both reports carry the same serial number, which lets the new verdict be compared
    // with the old one.
    if (!earlier.isEmpty()) {
        QVERIFY(vellora::record_in_history(history_file(scenario.tools), QString::fromUtf8(earlier),
                                           QDateTime::currentDateTimeUtc().addDays(-3))
                    .drive);
    }
    VelloraApp app(scenario.options);
    auto *smart_box = widget<QTextEdit>(app, "smart_box");
    auto *output_box = widget<QTextEdit>(app, "output_box");
    auto *history_action = widget<QAction>(app, "history_action");
    fill_volumes(scenario.tools, app, {{"/dev/sdb1", "/mnt/b", "1111-2222"}});
    // The Options menu holds the same entry, after Save Report.
    const QList<QAction *> options = options_menu_actions(app);
    // indexOf gives -1 for a missing entry, and the entry after it may not exist, so both bounds
    // are checked before save_at + 1 is used.
    const qsizetype save_at = options.indexOf(widget<QAction>(app, "save_report_action"));
    QVERIFY(save_at >= 0 && save_at + 1 < options.size());
    QCOMPARE(options[save_at + 1], history_action);
    QCOMPARE(history_action->text(), QString("Drive History\u2026"));
    // No drive has been read yet; the same action must be enabled once a report is shown.
    QVERIFY(!history_action->isEnabled());

    // Choosing the volume starts the read. The filled output box is the sign that it is done, and
    // the history line is then compared without further waiting, so it has to be in place by that
    // time.
    widget<QListWidget>(app, "volumes_box")->setCurrentRow(0);
    QTRY_VERIFY_WITH_TIMEOUT(!output_box->toPlainText().isEmpty(), 60000);

    QCOMPARE(line_before_rule(smart_box), qMakePair(line, style));
    QVERIFY(history_action->isEnabled());

    history_action->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(app.findChild<QWidget *>("history_window"), 60000);
    auto *window = app.findChild<QWidget *>("history_window");
    QVERIFY(window->isWindow());
    QVERIFY2(widget<QLabel>(*window, "drive_label")->text().contains("Serial: " + serial),
             qPrintable(widget<QLabel>(*window, "drive_label")->text()));
    // The window may appear before its rows do, so the row count is awaited first. The verdict is
    // taken from the last column, newest record on top: FAILED, then the earlier PASSED.
    const QAbstractItemModel *table = widget<QTableView>(*window, "records_table")->model();
    QStringList shown_verdicts;
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), verdicts.size(), 60000);
    for (int row = 0; row < table->rowCount(); ++row)
        shown_verdicts << table->index(row, table->columnCount() - 1).data().toString();
    QCOMPARE(shown_verdicts, verdicts);
    QVERIFY(widget<QWidget>(*window, "records_chart")->isVisible());

    // The file is opened straight after the click, so saving must be finished when click()
    // returns.
    widget<QPushButton>(*window, "save_csv_button")->click();
    QFile csv(scenario.csv_path);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // Trimming drops the final newline, which would otherwise add an empty line to the split. One
    // heading line is expected above the records, so two verdicts make three lines.
    const QList<QByteArray> csv_lines = csv.readAll().trimmed().split('\n');
    QCOMPARE(csv_lines.size(), verdicts.size() + 1);
    QVERIFY(csv_lines[1].contains(serial.toUtf8() + ","));
}

void TestDriveHistory::forget_history()
{
    Scenario scenario(fixture("smartctl/report-ata-hdd-when-failed-column-passed.txt"));
    VelloraApp app(scenario.options);
    auto *output_box = widget<QTextEdit>(app, "output_box");
    auto *history_action = widget<QAction>(app, "history_action");
    fill_volumes(scenario.tools, app, {{"/dev/sdb1", "/mnt/b", "1111-2222"}});
    widget<QListWidget>(app, "volumes_box")->setCurrentRow(0);
    QTRY_VERIFY_WITH_TIMEOUT(!output_box->toPlainText().isEmpty(), 60000);
    // Shows that the check did write a history; without this, the file's absence at the end would
    // prove nothing.
    QVERIFY(QFile::exists(history_file(scenario.tools)));
    history_action->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(app.findChild<QWidget *>("history_window"), 60000);

    auto *smart_box = widget<QTextEdit>(app, "smart_box");
    QCOMPARE(line_before_rule(smart_box).first, FIRST);

    QString question;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    // Armed before the trigger, which returns only after the box is answered; that is why the
    // question can be compared on the very next line. The first round answers No and expects the
    // file to stay.
    answer_next_question(QMessageBox::No, &question, &default_button);
    widget<QAction>(app, "forget_history_action")->trigger();
    QCOMPARE(question, "Delete the health history of all drives on this computer?");
    QCOMPARE(default_button, QMessageBox::No);
    QVERIFY(QFile::exists(history_file(scenario.tools)));

    answer_next_question(QMessageBox::Yes, &question);
    widget<QAction>(app, "forget_history_action")->trigger();
    // Once the history window is gone, the file and the action are checked without waiting, so
    // both must have changed by then.
    QTRY_VERIFY_WITH_TIMEOUT(!app.findChild<QWidget *>("history_window"), 60000);
    QVERIFY(!QFile::exists(history_file(scenario.tools)));
    QVERIFY(!history_action->isEnabled());
    // The shown report's history line is gone with the history.
    QTRY_COMPARE_WITH_TIMEOUT(line_before_rule(smart_box), (QPair<QString, QString>{"History forgotten.", ""}), 60000);
}

void TestDriveHistory::broken_history_is_moved_aside()
{
    Scenario scenario(fixture("smartctl/report-ata-hdd-when-failed-column-passed.txt"));
    const QString path = history_file(scenario.tools);
    // No window has run yet, so nothing has created the folder the damaged file goes into.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    // Makes 1700 bytes of plain text, well past the 100-byte header a SQLite file begins with, so
    // the file is neither empty nor merely cut short.
    scenario.tools.write_file("data/vellora/history.sqlite", QByteArray("no database here\n").repeated(100));
    VelloraApp app(scenario.options);
    auto *smart_box = widget<QTextEdit>(app, "smart_box");
    fill_volumes(scenario.tools, app, {{"/dev/sdb1", "/mnt/b", "1111-2222"}});

    MessageBoxCatcher catcher;
    widget<QListWidget>(app, "volumes_box")->setCurrentRow(0);
    QTRY_COMPARE_WITH_TIMEOUT(catcher.seen, 1, 60000);

    QCOMPARE(catcher.icon, QMessageBox::Information);
    // The part after "broken-" is left open; exactly one file may match, and the message must give
    // its full path.
    const QStringList moved = QDir(QFileInfo(path).path()).entryList({"history.sqlite.broken-*"});
    QCOMPARE(moved.size(), 1);
    QVERIFY2(catcher.text.contains(QFileInfo(path).path() + "/" + moved.first()), qPrintable(catcher.text));
    // The drive counts as never seen, so this check started a new history. The box count is
    // compared once more at the end to show that no second message followed.
    QCOMPARE(line_before_rule(smart_box).first, FIRST);
    QCOMPARE(catcher.seen, 1);
}

QTEST_MAIN(TestDriveHistory)
#include "tst_drive_history.moc"
