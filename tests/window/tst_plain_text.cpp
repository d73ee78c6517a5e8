// Text from drives, tools and files reaches the user as plain text: markup
// in it is shown as written, never rendered (an <img> of /dev/zero would read
// the device on the UI thread).
#include "window/plain_message.h"
#include "window/vellora_app.h"
#include "window/view_text.h"

#include "message_box_catcher.h"
#include "support/fake_tools.h"
#include "window_access.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <functional>

namespace vellora {

namespace {

const QString MARKUP = QStringLiteral("<img src=/dev/zero><h1>X</h1>");

// Shows MARKUP in one place of app, where a file chosen by the user is the
// folder target; returns the text the box is to show.
using Place = std::function<QString(VelloraApp &app, const QString &target)>;

Place helper(const std::function<void(QWidget *, const QString &, const QString &)> &show)
{
    return [show](VelloraApp &app, const QString &) {
        show(&app, QStringLiteral("Title"), MARKUP);
        return MARKUP;
    };
}

} // namespace

class TestPlainText : public QObject {
    Q_OBJECT

private slots:
    void message_boxes_show_markup_as_written_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QMessageBox::Icon>("icon");

        QTest::newRow("information") << helper([](QWidget *parent, const QString &title, const QString &text) {
            plain_information(parent, title, text);
        }) << QMessageBox::Information;
        QTest::newRow("warning") << helper(plain_warning) << QMessageBox::Warning;
        QTest::newRow("critical") << helper([](QWidget *parent, const QString &title, const QString &text) {
            plain_critical(parent, title, text, MARKUP);
        }) << QMessageBox::Critical;
        QTest::newRow("question") << Place([](VelloraApp &app, const QString &) {
            plain_question(&app, QStringLiteral("Title"), MARKUP);
            return MARKUP;
        }) << QMessageBox::Question;
        // The path the user chose, in the error's first line.
        QTest::newRow("Save Report's error") << Place([](VelloraApp &app, const QString &target) {
            test::report_view(test::widget<QTextEdit>(app, QStringLiteral("smart_box")))
                ->append_styled(QStringLiteral("smart\n"));
            app.findChild<QAction *>(QStringLiteral("save_report_action"))->trigger();
            return QStringLiteral("Could not save the report to ") + target
                + QStringLiteral(":\nit is not a regular file.");
        }) << QMessageBox::Critical;
    }

    void message_boxes_show_markup_as_written()
    {
        QFETCH(Place, place);
        QFETCH(QMessageBox::Icon, icon);

        test::FakeTools tools;
        test::fake_volumes(tools, {{"/dev/sdb1", "/mnt/b", "1111-2222"}});
        const QTemporaryDir folder;
        const QString target = folder.filePath(MARKUP);
        QVERIFY(QDir().mkpath(target));
        VelloraOptions options;
        options.choose_save_file = [&target](QWidget *, const QString &) { return target; };
        VelloraApp app(options);

        test::MessageBoxCatcher box;
        const QString expected = place(app, target);
        QTRY_COMPARE_WITH_TIMEOUT(box.seen, 1, 60000);

        QCOMPARE(box.text, expected);
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(box.icon, icon);
    }
};

} // namespace vellora

QTEST_MAIN(vellora::TestPlainText)
#include "tst_plain_text.moc"
