// The Drive History window lives in a module loaded on its first opening:
// Qt Charts and Qt OpenGL are not in the process before, and a module that
// cannot be loaded is named in an error dialog while the rest goes on.
#include "support/fake_tools.h"
#include "tools/password_store.h"
#include "window/history_module.h"
#include "window/vellora_app.h"
#include "window_access.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using vellora::VelloraApp;
using vellora::test::FakeTools;
using vellora::test::fill_volumes;
using vellora::test::fixture;
using vellora::test::widget;

namespace {

const QByteArray LSBLK_SCRIPT = "case \"$1\" in\n"
                                "-o) printf 'NAME SIZE\\nsdb 1.8T\\n' ;;\n"
                                "-nrpo) printf '/dev/sdb \\n/dev/sdb1 /mnt/b\\n' ;;\n"
                                "esac\n";

// The libraries of the process whose file names contain part.
QStringList mapped(const QString &part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString file = QString::fromUtf8(line).section(QLatin1Char(' '), -1);
        if (file.contains(part) && !found.contains(file))
            found << file;
    }
    return found;
}

// A window whose one volume has a drive report with a history, shown.
struct Scenario {
    Scenario()
    {
        tools.answer("findmnt", "/dev/sdb1\n");
        tools.script("lsblk", LSBLK_SCRIPT);
        tools.script("smartctl", "cat \"$FAKE_DIR/report\"\n");
        tools.write_file("report", fixture("smartctl/report-ata-hdd-when-failed-column-passed.txt"));
        options.device_exists = [](const QString &) { return true; };
    }

    // Builds the window, selects the volume and waits for its report.
    void open(VelloraApp &app)
    {
        fill_volumes(tools, app, {{"/dev/sdb1", "/mnt/b", "1111-2222"}});
        widget<QListWidget>(app, "volumes_box")->setCurrentRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(!widget<QTextEdit>(app, "output_box")->toPlainText().isEmpty(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(widget<QAction>(app, "history_action")->isEnabled(), 60000);
    }

    FakeTools tools;
    vellora::VelloraOptions options;
};

// The next modal message box: its title, text and text format; closes it.
struct CaughtBox {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    bool seen = false;
};

void catch_next_box(CaughtBox *caught)
{
    QTimer::singleShot(5, [caught] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            catch_next_box(caught);
            return;
        }
        caught->title = box->windowTitle();
        caught->text = box->text();
        caught->format = box->textFormat();
        caught->seen = true;
        box->accept();
    });
}

} // namespace

class TestHistoryModule : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

private slots:
    void init() { vellora::set_sudo_password("secret"); }
    // Before any test loads the module: once loaded, it stays.
    void module_that_cannot_load_is_named_data();
    void module_that_cannot_load_is_named();
    void charts_mapped_only_once_the_window_opens();
};

void TestHistoryModule::module_that_cannot_load_is_named_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("reason");     // a part of the loader's reason

    QTest::newRow("missing") << QByteArray() << "No such file";
    QTest::newRow("not a library") << QByteArray("<b>not a library</b>\n").repeated(20) << "invalid ELF header";
}

void TestHistoryModule::module_that_cannot_load_is_named()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    // A path that reads as markup, to see the dialog shows it as it is.
    const QString path = folder.filePath(QStringLiteral("<i>%1.so").arg(QTest::currentDataTag()));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QByteArray before = qgetenv(vellora::HISTORY_MODULE_VARIABLE);
    qputenv(vellora::HISTORY_MODULE_VARIABLE, path.toUtf8());
    const auto restore = qScopeGuard([&] { qputenv(vellora::HISTORY_MODULE_VARIABLE, before); });

    Scenario scenario;
    VelloraApp app(scenario.options);
    scenario.open(app);
    CaughtBox caught;
    catch_next_box(&caught);
    widget<QAction>(app, "history_action")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(caught.seen, 60000);

    QCOMPARE(caught.title, "Error");
    QCOMPARE(caught.format, Qt::PlainText);
    QVERIFY2(caught.text.startsWith("Could not load the Drive History module\n" + path + ":\n"),
             qPrintable(caught.text));
    QVERIFY2(caught.text.contains(reason), qPrintable(caught.text));
    QVERIFY(!app.findChild<QWidget *>("history_window"));
    // The rest goes on: the report stays, the entry stays usable.
    QVERIFY(!widget<QTextEdit>(app, "smart_box")->toPlainText().isEmpty());
    QVERIFY(widget<QAction>(app, "history_action")->isEnabled());
}

void TestHistoryModule::charts_mapped_only_once_the_window_opens()
{
    Scenario scenario;
    VelloraApp app(scenario.options);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    scenario.open(app);
    QCOMPARE(mapped("libQt6Charts"), QStringList());
    QCOMPARE(mapped("libQt6OpenGL"), QStringList());

    widget<QAction>(app, "history_action")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(app.findChild<QWidget *>("history_window"), 60000);
    QVERIFY(QTest::qWaitForWindowExposed(app.findChild<QWidget *>("history_window")));
    QVERIFY(!mapped("libQt6Charts").isEmpty());
    QVERIFY(!mapped("libQt6OpenGL").isEmpty());
    QVERIFY(!mapped(QFileInfo(vellora::history_module_path()).fileName()).isEmpty());
}

QTEST_MAIN(TestHistoryModule)
#include "tst_history_module.moc"
