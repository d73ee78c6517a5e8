/*
 * Triggers the save action of a real app window on fake volumes and checks the file or the error
 * box that results. A choose_save_file callback stands in for the file dialog, and text is put
 * into the report views directly, so no drive is read. One test covers a good path, no path and
 * folders that cannot take a file; the other covers targets that exist but are no regular file. In
 * both, the fake tools must be there before the app, and the message box catcher before the action
 * is triggered.
 */
#include "window/vellora_app.h"
#include "window/view_text.h"
#include "window/volume_list.h"

#include "message_box_catcher.h"
#include "support/fake_tools.h"
#include "support/read_only_folder.h"
#include "window_access.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <optional>

#include <sys/stat.h>

namespace vellora {

// Save Report writes the views into a chosen file, and nothing else.
class TestSaveReport : public QObject {
    Q_OBJECT

private slots:
    // Choosing nothing is no error: that row expects neither a file nor a message.
    void saves_data()
    {
        QTest::addColumn<QString>("chosen"); // relative to a fresh folder; empty: none chosen
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("error_start");
        QTest::newRow("file chosen") << "report.txt" << true << "";
        QTest::newRow("nothing chosen") << "" << false << "";
        QTest::newRow("folder missing") << "no/such/folder/report.txt" << false << "Could not save the report to ";
        QTest::newRow("read-only folder") << "read-only/report.txt" << false << "Could not save the report to ";
    }

    // A FIFO, a device node or a folder stays what it is.
    void refuses_what_is_no_regular_file_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("device node") << "/dev/null";
    }

    void refuses_what_is_no_regular_file()
    {
        QFETCH(QString, kind);

        test::FakeTools tools;
        test::fake_volumes(tools, {{"/dev/sdb1", "/mnt/b", "1111-2222"}});
        const QTemporaryDir folder;
        // Right as it stands for the device node, whose kind is its path. The other kinds get a
        // place in the temporary folder.
        QString path = kind;
        if (kind == QLatin1String("fifo")) {
            path = folder.filePath(kind);
            // Nobody reads from this FIFO, so simply opening it for writing would block, and the
            // dialog waited for below would not come.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            path = folder.filePath(kind);
            QVERIFY(QDir().mkpath(path));
        }
        VelloraOptions options;
        // Holds path by reference; path is declared before the app and so outlives it.
        options.choose_save_file = [&path](QWidget *, const QString &) { return path; };
        VelloraApp app(options);
        test::report_view(test::widget<QTextEdit>(app, QStringLiteral("smart_box")))
            ->append_styled(QStringLiteral("smart\n"));

        test::MessageBoxCatcher dialog;
        app.findChild<QAction *>(QStringLiteral("save_report_action"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(dialog.seen, 1, 60000);

        QCOMPARE(dialog.title, QStringLiteral("Error"));
        QCOMPARE(dialog.text,
                 QStringLiteral("Could not save the report to ") + path
                     + QStringLiteral(":\nit is not a regular file."));
        // The target must neither be replaced by a regular file nor be removed.
        const QFileInfo after(path);
        QVERIFY(after.exists() && !after.isFile());
        if (kind == QLatin1String("fifo"))
            QCOMPARE(after.size(), 0);
    }

    void saves()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, written);
        QFETCH(QString, error_start);

        test::FakeTools tools;
        test::fake_volumes(tools, {{"/dev/sdb1", "/mnt/b", "1111-2222"}});
        const QTemporaryDir folder;
        QString proposed;
        const QString path = chosen.isEmpty() ? QString() : folder.filePath(chosen);
        // Filled only for the read-only row. Declared after folder, so it is undone before the
        // temporary folder is deleted.
        std::optional<test::ReadOnlyFolder> read_only;
        if (chosen.startsWith(QStringLiteral("read-only/"))) {
            // The folder has to exist before it can be made read-only.
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            read_only.emplace(QFileInfo(path).path());
            if (!read_only->ready())
                QSKIP("no tmpfs can be mounted here");
        }
        VelloraOptions options;
        // Keeps the name the app proposes, for the check below, and answers with the path of this
        // row.
        options.choose_save_file = [&](QWidget *, const QString &offered) {
            proposed = offered;
            return path;
        };
        VelloraApp app(options);
        auto *volumes_box = test::widget<QListWidget>(app, QStringLiteral("volumes_box"));
        auto *save = app.findChild<QAction *>(QStringLiteral("save_report_action"));
        QVERIFY(save);
        // At the start no row is chosen and the views are empty, so there is nothing to save.
        QVERIFY(!save->isEnabled());
        {
            // Choosing a row would otherwise start the drive report, whose text would mix with the
            // text put in below. The row still becomes the current one.
            const QSignalBlocker no_report(volumes_box);
            volumes_box->setCurrentRow(0);
        }
        const QString line = volumes_box->item(0)->text();
        // A line the view holds in joined pieces is one line in the file.
        const QString long_line(10000, QLatin1Char('s'));
        vellora::test::report_view(test::widget<QTextEdit>(app, QStringLiteral("smart_box")))
            ->append_styled(QStringLiteral("smart\n") + long_line + QLatin1Char('\n'));
        vellora::test::report_view(test::widget<QTextEdit>(app, QStringLiteral("output_box")))
            ->append_styled(QStringLiteral("output\n"));
        // Ends without a line break, while the file is expected to end with one. The check mark
        // shows that the text is written as UTF-8.
        vellora::test::report_view(test::widget<QTextEdit>(app, QStringLiteral("analysis_box")))
            ->append_styled(QStringLiteral("verdict ✓"));
        QVERIFY(save->isEnabled());

        test::MessageBoxCatcher dialog;
        save->trigger();
        // Written on a worker, while the entry is off.
        QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), 60000);

        const QString day = QDate::currentDate().toString(Qt::ISODate);
        // The proposed name takes the last part of the chosen device, sdb1 from /dev/sdb1, and the
        // day.
        QCOMPARE(proposed, QDir::home().filePath(QStringLiteral("vellora-sdb1-") + day + QStringLiteral(".txt")));
        QCOMPARE(QFile::exists(path), written);
        // Also shows that no temporary file is left beside the report.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), written ? 1 : 0);
        if (written) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            // The first line is checked only up to the blank after the day; the rest of the file
            // is compared in full.
            const QString first = text.section(QLatin1Char('\n'), 0, 0);
            QVERIFY2(first.startsWith(QStringLiteral("Vellora ") + QLatin1String(VELLORA_VERSION)
                                      + QStringLiteral(" report, ") + day + QLatin1Char(' ')),
                     qPrintable(first));
            QCOMPARE(text.section(QLatin1Char('\n'), 1),
                     line + QStringLiteral("\n===== SMART Overview =====\nsmart\n") + long_line
                         + QStringLiteral("\n===== Drive Info / Diagnostic Output =====\noutput\n"
                                          "===== Analysis Summary =====\nverdict ✓\n"));
        }
        QCOMPARE(dialog.seen, error_start.isEmpty() ? 0 : 1);
        if (!error_start.isEmpty()) {
            QCOMPARE(dialog.title, QStringLiteral("Error"));
            QVERIFY2(dialog.text.startsWith(error_start + path + QStringLiteral(":\n")), qPrintable(dialog.text));
            // The 2 stands for the colon and the line break after the path: a reason must follow
            // them.
            QVERIFY(dialog.text.size() > error_start.size() + path.size() + 2);
        }
    }
};

} // namespace vellora

QTEST_MAIN(vellora::TestSaveReport)
#include "tst_save_report.moc"
