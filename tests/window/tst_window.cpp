/*
 * Drives the complete application window through Qt Test, with canned answers standing in for
 * command-line tools such as df and blkid. Before each test, and again before each row of a
 * data-driven test, a new window is built on those answers and its main widgets are looked up;
 * afterwards window, answers and stored password are dropped. The tests click, type, resize and
 * post work from outside, then read back widget state, text formats, clipboard and focus. Some
 * window work finishes later through the event loop, so checks on it poll with the QTRY macros
 * instead of comparing at once. The test that ends the event loop has to stay last.
 */
#include "window/posting.h"
#include "window/vellora_app.h"
#include "window/view_text.h"

#include "message_box_catcher.h"
#include "support/fake_tools.h"
#include "tools/password_store.h"
#include "window_access.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

using vellora::VelloraApp;
using vellora::test::FakeTools;
using vellora::test::mount_point_of;
using vellora::test::shown_lines;
using vellora::test::widget;

namespace {

// Two mounted drives give two list lines: row 0 is /dev/sda2 on / and row 1 is /dev/sdb1 on /srv.
// Tests that select row 0 or 1 or expect a count of 2 depend on this table.
const QByteArray DF_TABLE = "Filesystem Type Size Used Avail Use% Mounted on\n"
                            "/dev/sda2 ext4 50G 30G 20G 60% /\n"
                            "/dev/sdb1 ext4 100G 10G 90G 10% /srv\n";

// Compares the whole text exactly as the button holds it, so a mnemonic or a doubled "&&" has to
// be part of the argument. With equal texts the first child found wins; without a match the result
// is null, which most callers dereference directly.
QAbstractButton *button(const VelloraApp &app, const QString &text)
{
    for (auto *b : app.findChildren<QAbstractButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

QAction *menu_action(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// A missing button passes through as null, since qobject_cast accepts a null pointer, and so does
// a button of another class.
QMenu *options_menu(const VelloraApp &app)
{
    auto *options = qobject_cast<QToolButton *>(button(app, QStringLiteral("Options")));
    return options ? options->menu() : nullptr;
}

// The format of the character at position (the one after it).
QTextCharFormat format_at(const QTextEdit *view, int position)
{
    // QTextCursor::charFormat() reports the character before the cursor, hence the step of one:
    // for position 0 the cursor goes to 1 and the format of the first character comes back.
    QTextCursor cursor(view->document());
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// The result is in viewport coordinates, as cursorRect() gives them, so mouse events built from it
// must go to view->viewport() and not to the view. The place must be scrolled into sight.
QPoint char_point(const QTextEdit *view, int position)
{
    // A separate cursor on the same document leaves the view's own cursor and selection alone.
    QTextCursor cursor(view->document());
    cursor.setPosition(position);
    return view->cursorRect(cursor).center();
}

// Who has the focus, by object name or button text.
QString focus_name()
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return QStringLiteral("(none)");
    // The object name takes precedence over the button text, so tab_order() lists some buttons by
    // name (short_button) and others by their label (Save).
    if (!w->objectName().isEmpty())
        return w->objectName();
    // Button texts write a literal ampersand as "&&"; undoing that gives the label as the user
    // reads it.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    return QString::fromLatin1(w->metaObject()->className());
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeTools> tools;
    // Declared after tools so that it is also destroyed before it, because members go in reverse
    // order. cleanup() keeps the same order explicitly.
    std::unique_ptr<VelloraApp> app;
    // These pointers refer to widgets of the current window and are dead once app is reset. init()
    // sets them again for the next test, so nothing may keep them across tests.
    QLineEdit *pw_entry = nullptr;
    QListWidget *volumes_box = nullptr;
    QTextEdit *smart_box = nullptr;
    QMenu *smart_menu = nullptr;
    QLineEdit *unmount_entry = nullptr;
    QTextEdit *output_box = nullptr;
    QTextEdit *analysis_box = nullptr;

private slots:
    void init()
    {
        // The answers must be in place before the window is built: window_identity() finds two
        // drives listed without waiting for them.
        tools = std::make_unique<FakeTools>();
        tools->answer("df", DF_TABLE);
        tools->answer("blkid", "U1\n");
        app = std::make_unique<VelloraApp>();
        pw_entry = widget<QLineEdit>(*app, QStringLiteral("pw_entry"));
        volumes_box = widget<QListWidget>(*app, QStringLiteral("volumes_box"));
        smart_box = widget<QTextEdit>(*app, QStringLiteral("smart_box"));
        smart_menu = widget<QMenu>(*app, QStringLiteral("smart_menu"));
        unmount_entry = widget<QLineEdit>(*app, QStringLiteral("unmount_entry"));
        output_box = widget<QTextEdit>(*app, QStringLiteral("output_box"));
        analysis_box = widget<QTextEdit>(*app, QStringLiteral("analysis_box"));
        app->show();
        // Keyboard focus needs an active window. If this check fails, Qt Test does not run the
        // test function, so later focus checks can count on it.
        QVERIFY(QTest::qWaitForWindowActive(app.get()));
    }

    void cleanup()
    {
        // The window goes first, so that nothing it still does while closing finds the fake tools
        // gone. Resetting an already empty pointer does nothing, which
        // posted_step_dropped_when_window_is_gone() relies on.
        app.reset();
        tools.reset();
        // The password lives outside the window and would otherwise carry over into the next test.
        vellora::set_sudo_password(QString());
    }

    void window_identity()
    {
        QCOMPARE(app->windowTitle(), QStringLiteral("Vellora \u2014 Drive Diagnostic Tool"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("vellora"));
        QCOMPARE(shown_lines(*app).size(), 2);
        // This is real text in the entry, not a placeholder: text() would return an empty string
        // for a placeholder.
        QCOMPARE(unmount_entry->text(), QStringLiteral("/dev/sdX"));
        QCOMPARE(pw_entry->echoMode(), QLineEdit::Password);
    }

    void save_password_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QString>("text");

        QTest::newRow("password") << "s3cret pw"
                                  << "s3cret pw" << QMessageBox::Information << "Password saved for this session.";
        // Blanks and tabs are stripped at both ends but kept inside: "  pw \t" is stored as "pw",
        // while "s3cret pw" in the row above stays whole.
        QTest::newRow("blanks around") << "  pw \t"
                                       << "pw" << QMessageBox::Information << "Password saved for this session.";
        // Blank input is treated like empty input: a warning appears and the stored password
        // becomes empty.
        QTest::newRow("blanks only") << "   "
                                     << "" << QMessageBox::Warning << "No password entered.";
        QTest::newRow("empty") << ""
                               << "" << QMessageBox::Warning << "No password entered.";
    }

    void save_password()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QString, text);

        // An older password is set first to show what blank input does to it. For the rows that
        // expect "", the value "earlier" must be gone, so the warning alone is not enough.
        vellora::set_sudo_password(QStringLiteral("earlier"));
        pw_entry->setText(typed);
        // Must exist before the click, because the message box appears while click() is still
        // running and the checks follow directly after it.
        vellora::test::MessageBoxCatcher dialog;
        button(*app, QStringLiteral("Save"))->click();

        QCOMPARE(vellora::sudo_password(), stored);
        QCOMPARE(dialog.seen, 1);
        QCOMPARE(dialog.title, QStringLiteral("Authorization"));
        QCOMPARE(dialog.text, text);
        QCOMPARE(dialog.icon, icon);
        // The entry keeps exactly what was typed; the stripping applies to the stored value alone.
        QCOMPARE(pw_entry->text(), typed);
    }

    void clearing_data()
    {
        QTest::addColumn<bool>("from_menu");
        QTest::newRow("Clear Fields button") << false;
        QTest::newRow("Clear Results menu entry") << true;
    }

    // All three views emptied; the list, its selection and both entries kept.
    void clearing()
    {
        QFETCH(bool, from_menu);
        {
            // Selecting a row normally starts a report, which could write into the views while the
            // test checks that they are empty. The blocker lasts for this inner scope, so the list
            // emits signals again afterwards.
            const QSignalBlocker no_report(volumes_box);
            volumes_box->setCurrentRow(1);
        }
        pw_entry->setText(QStringLiteral("pw"));
        unmount_entry->setText(QStringLiteral("/dev/sdb"));
        // Each view gets content first, in different styles, so that an empty document afterwards
        // is the result of clearing.
        vellora::test::report_view(smart_box)->append_styled(QStringLiteral("PASSED\n"), QStringLiteral("success"));
        vellora::test::report_view(output_box)->append_styled(QStringLiteral("details\n"));
        vellora::test::report_view(analysis_box)->append_styled(QStringLiteral("verdict\n"), QStringLiteral("fail"));

        // The button and the menu entry are two ways to the same action, and the checks below hold
        // for both.
        if (from_menu)
            menu_action(options_menu(*app), QStringLiteral("Clear Results"))->trigger();
        else
            button(*app, QStringLiteral("Clear Fields"))->click();

        QVERIFY(smart_box->document()->isEmpty());
        QVERIFY(output_box->document()->isEmpty());
        QVERIFY(analysis_box->document()->isEmpty());
        QCOMPARE(shown_lines(*app).size(), 2);
        QCOMPARE(volumes_box->currentRow(), 1);
        QVERIFY(volumes_box->item(1)->isSelected());
        QCOMPARE(pw_entry->text(), QStringLiteral("pw"));
        QCOMPARE(unmount_entry->text(), QStringLiteral("/dev/sdb"));
    }

    void refresh_drives()
    {
        {
            // A selection is needed so that the last check can show it is dropped, but it must not
            // start a report of its own.
            const QSignalBlocker no_report(volumes_box);
            volumes_box->setCurrentRow(0);
        }
        vellora::test::report_view(smart_box)->append_styled(QStringLiteral("report\n"));
        vellora::test::report_view(output_box)->append_styled(QStringLiteral("details\n"));
        vellora::test::report_view(analysis_box)->append_styled(QStringLiteral("verdict\n"));
        // The new answers replace those from init() and must be set before the refresh runs. The
        // added mount point contains a blank, so splitting the df line at every blank would yield
        // "/media/user/My" instead of "/media/user/My Passport".
        tools->answer("df", DF_TABLE + "/dev/sdc1 ext4 1.8T 1.0T 800G 56% /media/user/My Passport\n");
        tools->answer("blkid", "U2\n");

        menu_action(options_menu(*app), QStringLiteral("Refresh Drives"))->trigger();

        // The views are empty as soon as the menu entry returns, whereas the list is refilled
        // later; hence plain checks here and a polling one for the third line.
        QVERIFY(smart_box->document()->isEmpty());
        QVERIFY(output_box->document()->isEmpty());
        QVERIFY(analysis_box->document()->isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(shown_lines(*app).size(), 3, 60000);
        const QStringList lines = shown_lines(*app);
        // The window started with U1, so U2 on the first drive shows that the UUIDs were asked for
        // again along with the drive list.
        QVERIFY(lines.first().contains(QStringLiteral("[UUID:U2")));
        QCOMPARE(mount_point_of(*app, lines.last()), QStringLiteral("/media/user/My Passport"));
        // Unlike clearing, a refresh does not keep the selection.
        QVERIFY(volumes_box->selectedItems().isEmpty());
    }

    void options_menu_entries()
    {
        // Separators have no useful text, so they are written as "---" to pin their place in the
        // order as well.
        QStringList entries;
        for (QAction *action : options_menu(*app)->actions())
            entries << (action->isSeparator() ? QStringLiteral("---") : action->text());
        QCOMPARE(entries,
                 (QStringList{"Clear Results", "Refresh Drives", "Check All Drives", "Save Report\u2026",
                              "Drive History\u2026", "Forget History\u2026", "---", "Exit"}));
        QVERIFY(!options_menu(*app)->isTearOffEnabled());
    }

    void styled_text_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("foreground"); // empty: not set
        QTest::addColumn<QString>("background"); // empty: not set

        // In the SMART view the three verdict styles are black text on a tinted background; in the
        // analysis view they colour the text and leave the background unset.
        QTest::newRow("SMART success") << "smart_box"
                                       << "success"
                                       << "#000000"
                                       << "#d6f5d6";
        QTest::newRow("SMART fail") << "smart_box"
                                    << "fail"
                                    << "#000000"
                                    << "#f5d6d6";
        QTest::newRow("SMART caution") << "smart_box"
                                       << "caution"
                                       << "#000000"
                                       << "#fff5cc";
        QTest::newRow("SMART plain") << "smart_box"
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("analysis success") << "analysis_box"
                                          << "success"
                                          << "#156d22"
                                          << "";
        QTest::newRow("analysis fail") << "analysis_box"
                                       << "fail"
                                       << "#a31212"
                                       << "";
        QTest::newRow("analysis caution") << "analysis_box"
                                          << "caution"
                                          << "#8a6d00"
                                          << "";
        QTest::newRow("analysis info") << "analysis_box"
                                       << "info"
                                       << "#2d4f8a"
                                       << "";
        // A style name the view does not define is accepted and leaves the text unformatted.
        // "heading" exists in the SMART view, as smart_heading_style() shows, but not here.
        QTest::newRow("analysis has no heading") << "analysis_box"
                                                 << "heading"
                                                 << ""
                                                 << "";
        QTest::newRow("output view has no styles") << "output_box"
                                                   << "fail"
                                                   << ""
                                                   << "";
    }

    // Each run carries its own style's colours; a plain run after a styled
    // one carries none of them.
    void styled_text()
    {
        QFETCH(QString, view);
        QFETCH(QString, style);
        QFETCH(QString, foreground);
        QFETCH(QString, background);

        auto *box = widget<QTextEdit>(*app, view);
        vellora::test::report_view(box)->append_styled(QStringLiteral("before\n"), QStringLiteral("caution"));
        // characterCount() includes the paragraph end that even an empty document has. After
        // "before\n" it is 8, so start is 7, the place where "styled" begins.
        const int start = box->document()->characterCount() - 1;
        vellora::test::report_view(box)->append_styled(QStringLiteral("styled\n"), style);
        vellora::test::report_view(box)->append_styled(QStringLiteral("plain\n"));

        const QTextCharFormat styled = format_at(box, start);
        QCOMPARE(box->toPlainText().mid(start, 6), QStringLiteral("styled"));
        // Checks whether the property is set at all, because foreground() and background() return
        // a default brush when it is not, which would hide the difference.
        QCOMPARE(styled.hasProperty(QTextFormat::ForegroundBrush), !foreground.isEmpty());
        QCOMPARE(styled.hasProperty(QTextFormat::BackgroundBrush), !background.isEmpty());
        // QColor::name() yields lower-case "#rrggbb", so the colours in the data table have to be
        // written that way.
        if (!foreground.isEmpty())
            QCOMPARE(styled.foreground().color().name(), foreground);
        if (!background.isEmpty())
            QCOMPARE(styled.background().color().name(), background);

        // "styled\n" has 7 characters, so with start at 7 the plain run begins at 14.
        const QTextCharFormat plain = format_at(box, start + 7);
        QCOMPARE(box->toPlainText().mid(start + 7, 5), QStringLiteral("plain"));
        QVERIFY(!plain.hasProperty(QTextFormat::ForegroundBrush));
        QVERIFY(!plain.hasProperty(QTextFormat::BackgroundBrush));
        QVERIFY(!plain.hasProperty(QTextFormat::FontWeight));
    }

    void smart_heading_style()
    {
        vellora::test::report_view(smart_box)->append_styled(QStringLiteral("SUMMARY OF ANALYSIS\n"),
                                                             QStringLiteral("heading"));
        // Reads the first character, so the view must have been empty before the heading was
        // appended.
        const QTextCharFormat heading = format_at(smart_box, 0);
        QCOMPARE(heading.fontWeight(), int(QFont::Bold));
        QCOMPARE(heading.fontPointSize(), 11.0);
        // value(0) gives an empty string when no family is set, so the comparison fails in that
        // case instead of reading past the end of the list.
        QCOMPARE(heading.fontFamilies().toStringList().value(0),
                 QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        QVERIFY(!heading.hasProperty(QTextFormat::BackgroundBrush));
    }

    void smart_view_swallows_keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

        QTest::newRow("letter") << int(Qt::Key_X) << Qt::KeyboardModifiers();
        // Each row is a key that would change something in an ordinary text editor: Backspace
        // deletes the selection, Ctrl+V replaces it, Ctrl+C overwrites the clipboard, Ctrl+A
        // widens the selection and Page Down scrolls.
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers();
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers();
        QTest::newRow("Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers();
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier);
    }

    // Nothing typed, pasted, copied, selected or scrolled; the focus stays.
    void smart_view_swallows_keys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);

        // 200 lines are far more than the view shows, so a Page Down that got through would move
        // the scroll bar.
        QString text;
        for (int i = 1; i <= 200; ++i)
            text += QStringLiteral("line %1\n").arg(i);
        vellora::test::report_view(smart_box)->append_styled(text);
        // Selects the first four characters, "line". The selection can then be seen to shrink,
        // grow or vanish, and a copy would replace the clipboard text set below.
        QTextCursor partial(smart_box->document());
        partial.setPosition(0);
        partial.setPosition(4, QTextCursor::KeepAnchor);
        smart_box->setTextCursor(partial);
        QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
        smart_box->setFocus();
        QCOMPARE(QApplication::focusWidget(), smart_box);

        QTest::keyClick(smart_box, Qt::Key(key), modifiers);

        QCOMPARE(smart_box->toPlainText(), text);
        QCOMPARE(smart_box->textCursor().selectedText(), QStringLiteral("line"));
        QCOMPARE(smart_box->verticalScrollBar()->value(), 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("on the clipboard"));
        // Matters most for Ctrl+Tab, which keeps the focus here, while a plain Tab leaves this
        // view, as tab_leaves_smart_view() checks.
        QCOMPARE(QApplication::focusWidget(), smart_box);
    }

    // Selected with the mouse, copied through the view's own menu.
    void smart_view_copies_mouse_selection()
    {
        vellora::test::report_view(smart_box)->append_styled(QStringLiteral("alpha beta\ngamma\n"));
        QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
        QWidget *viewport = smart_box->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, char_point(smart_box, 0));
        // Position 13 lies after "ga": ten characters of "alpha beta", one line end, then two
        // letters. The drag therefore crosses a line, and selectedText() shows that line end as
        // U+2029.
        QTest::mouseMove(viewport, char_point(smart_box, 13));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, char_point(smart_box, 13));
        QCOMPARE(smart_box->textCursor().selectedText(), QStringLiteral("alpha beta\u2029ga"));

        // The right click lands at position 3, inside the selection, which must survive it for
        // Copy to have something to take.
        QTest::mouseClick(viewport, Qt::RightButton, {}, char_point(smart_box, 3));
        QTRY_VERIFY(smart_menu->isVisible());
        menu_action(smart_menu, QStringLiteral("Copy"))->trigger();
        smart_menu->hide();
        // The clipboard gets ordinary line ends where the selection itself has U+2029.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alpha beta\nga"));

        // The actions work without the menu being open, so they are triggered directly from here
        // on.
        menu_action(smart_menu, QStringLiteral("Select All"))->trigger();
        menu_action(smart_menu, QStringLiteral("Copy"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alpha beta\ngamma\n"));
        QCOMPARE(smart_box->toPlainText(), QStringLiteral("alpha beta\ngamma\n"));
    }

    void copy_without_selection_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("text, nothing selected") << "alpha beta\n";
        QTest::newRow("empty view after Select All") << "";
    }

    void copy_without_selection()
    {
        QFETCH(QString, content);
        vellora::test::report_view(smart_box)->append_styled(content);
        QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
        // Select All on an empty document selects nothing, so this row reaches Copy without a
        // selection by another route than the first row.
        if (content.isEmpty())
            menu_action(smart_menu, QStringLiteral("Select All"))->trigger();
        menu_action(smart_menu, QStringLiteral("Copy"))->trigger();
        // Copy without a selection must leave the clipboard as it was, not replace it with an
        // empty string.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("on the clipboard"));
    }

    void smart_menu_opens_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("right button") << "right";
        QTest::newRow("middle button") << "middle";
        QTest::newRow("Menu key") << "menu";
        QTest::newRow("Shift+F10") << "shift+f10";
    }

    void smart_menu_opens()
    {
        QFETCH(QString, how);
        vellora::test::report_view(smart_box)->append_styled(QStringLiteral("alpha\n"));
        smart_box->setFocus();
        QWidget *viewport = smart_box->viewport();
        // The mouse rows send a press without a release: the menu has to open on the press itself.
        if (how == u"right")
            QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(20, 10));
        else if (how == u"middle")
            QTest::mousePress(viewport, Qt::MiddleButton, {}, QPoint(20, 10));
        else if (how == u"menu")
            QTest::keyClick(smart_box, Qt::Key_Menu);
        else
            QTest::keyClick(smart_box, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(smart_menu->isVisible());
        QStringList entries;
        for (QAction *action : smart_menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("---") : action->text());
        QCOMPARE(entries, (QStringList{"Copy", "Select All", "---", "Drive History\u2026"}));
        // This text names no drive.
        QVERIFY(!widget<QAction>(*app, "history_action")->isEnabled());
        smart_menu->hide();
        // Opening the menu must leave the text alone. This counts for the middle button in
        // particular, which pastes into text widgets on some platforms.
        QCOMPARE(smart_box->toPlainText(), QStringLiteral("alpha\n"));
    }

    // Tab walks the window from top to bottom; in the editable views a tab is
    // text, so Ctrl+Tab moves on there.
    void tab_order()
    {
        pw_entry->setFocus();
        // The starting widget plus 11 Tab presses give 12 names, from pw_entry to output_box.
        // Sending each key to the widget that has the focus at that moment lets the walk follow
        // it.
        QStringList visited{focus_name()};
        for (int i = 0; i < 11; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << focus_name();
        }
        // Ctrl+Tab makes the 13th entry, moving from output_box to analysis_box. Unlike the SMART
        // view, these views let it through.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        visited << focus_name();
        QCOMPARE(visited,
                 (QStringList{"pw_entry", "Save", "Options", "volumes_box", "smart_box", "short_button", "long_button",
                              "log_button", "Clear Fields", "unmount_button", "unmount_entry", "output_box",
                              "analysis_box"}));

        // Shift+Tab reaches Qt widgets as Key_Backtab, so the backward steps send that key with
        // Shift held.
        QTest::keyClick(analysis_box, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(focus_name(), QStringLiteral("output_box"));
        // A plain Tab leaves the editable views too, and types nothing.
        QTest::keyClick(output_box, Qt::Key_Tab);
        QCOMPARE(focus_name(), QStringLiteral("analysis_box"));
        QTest::keyClick(analysis_box, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus_name(), QStringLiteral("output_box"));
        QTest::keyClick(output_box, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus_name(), QStringLiteral("unmount_entry"));
        // After all the steps forward and back, neither view may contain a tab character.
        QCOMPARE(output_box->toPlainText(), QString());
        QCOMPARE(analysis_box->toPlainText(), QString());
    }

    // A text view with the focus shows it in its frame.
    void focused_view_shows_a_frame_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("smart_box") << "smart_box";
        QTest::newRow("output_box") << "output_box";
        QTest::newRow("analysis_box") << "analysis_box";
    }

    void focused_view_shows_a_frame()
    {
        QFETCH(QString, view);
        auto *box = vellora::test::widget<QTextEdit>(*app, view);
        // Puts the focus elsewhere first, so that the idle picture shows the view without it; the
        // second picture must then differ.
        pw_entry->setFocus();
        const QImage idle = box->grab().toImage();
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QVERIFY(box->grab().toImage() != idle);
    }

    // Shrunk as far as it goes, the window still shows every label and
    // button text whole.
    void minimum_size_clips_no_text()
    {
        const QSize minimum = app->minimumSize();
        // A widget without a minimum reports 0 x 0, which would make the following resize
        // meaningless.
        QVERIFY(minimum.width() > 0 && minimum.height() > 0);
        // Qt limits the request to the minimum size, so the window ends up exactly there.
        app->resize(1, 1);
        QTRY_COMPARE(app->size(), minimum);
        // The size hint stands for the room a widget needs to show its text; being smaller in
        // either direction counts as clipped.
        const auto whole = [](QWidget *w, const QSize &needed) {
            return w->width() >= needed.width() && w->height() >= needed.height();
        };
        for (QLabel *label : app->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                QVERIFY2(whole(label, label->sizeHint()), qPrintable(label->text()));
        }
        // The loop variable hides the button() helper inside this loop.
        for (QAbstractButton *button : app->findChildren<QAbstractButton *>())
            QVERIFY2(whole(button, button->sizeHint()), qPrintable(button->text()));
        app->resize(850, 760);
    }

    void analysis_view_scrolls_and_keeps_its_height()
    {
        const int height = analysis_box->height();
        // The bar must be hidden at first, otherwise its appearance after 30 lines would prove
        // nothing.
        QVERIFY(!analysis_box->verticalScrollBar()->isVisible());
        for (int line = 0; line < 30; ++line)
            vellora::test::report_view(analysis_box)->append_styled(QStringLiteral("line %1\n").arg(line));
        QTRY_VERIFY(analysis_box->verticalScrollBar()->isVisible());
        QCOMPARE(analysis_box->height(), height);
    }

    void enter_in_the_password_entry_saves()
    {
        // Starts from an empty password, so that "secret" can have come from the Return key alone.
        vellora::set_sudo_password(QString());
        pw_entry->setText(QStringLiteral("secret"));
        vellora::test::MessageBoxCatcher dialog;
        QTest::keyClick(pw_entry, Qt::Key_Return);
        QTRY_COMPARE(dialog.seen, 1);
        QCOMPARE(vellora::sudo_password(), QStringLiteral("secret"));
        QCOMPARE(dialog.title, QStringLiteral("Authorization"));
        QCOMPARE(dialog.text, QStringLiteral("Password saved for this session."));
        vellora::set_sudo_password(QString());
    }

    void tab_leaves_smart_view_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QString>("next");
        // The neighbours are the same as in tab_order(): short_button after the SMART view,
        // volumes_box before it.
        QTest::newRow("Tab") << false << "short_button";
        QTest::newRow("Shift+Tab") << true << "volumes_box";
    }

    void tab_leaves_smart_view()
    {
        QFETCH(bool, backwards);
        QFETCH(QString, next);
        vellora::test::report_view(smart_box)->append_styled(QStringLiteral("alpha\n"));
        smart_box->setFocus();
        if (backwards)
            QTest::keyClick(smart_box, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(smart_box, Qt::Key_Tab);
        QCOMPARE(focus_name(), next);
        // The Tab key must move the focus without leaving a tab character in the text.
        QCOMPARE(smart_box->toPlainText(), QStringLiteral("alpha\n"));
    }

    void accessible_names_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("name");
        QTest::newRow("pw_entry") << "pw_entry"
                                  << "Password";
        QTest::newRow("volumes_box") << "volumes_box"
                                     << "Select A Currently Mounted Drive";
        QTest::newRow("smart_box") << "smart_box"
                                   << "SMART Overview";
        QTest::newRow("unmount_entry") << "unmount_entry"
                                       << "Device to unmount and power off";
        QTest::newRow("output_box") << "output_box"
                                    << "Drive Info / Diagnostic Output";
        QTest::newRow("analysis_box") << "analysis_box"
                                      << "Analysis Summary";
    }

    void accessible_names()
    {
        QFETCH(QString, widget);
        QFETCH(QString, name);
        // The fetched variable named widget hides the helper of the same name, so the call needs
        // its full qualification.
        QCOMPARE(vellora::test::widget<QWidget>(*app, widget)->accessibleName(), name);
    }

    // Every change of selection asks for a report: arrow keys included.
    void arrow_keys_select_volumes()
    {
        volumes_box->setFocus();
        {
            // Sets the starting row quietly. The counter is connected after this scope, so it
            // counts the two key presses and nothing else.
            const QSignalBlocker quiet(volumes_box);
            volumes_box->setCurrentRow(0);
        }
        int selections = 0;
        connect(volumes_box, &QListWidget::itemSelectionChanged, app.get(), [&] { ++selections; });
        QTest::keyClick(volumes_box, Qt::Key_Down);
        QCOMPARE(volumes_box->currentRow(), 1);
        QVERIFY(volumes_box->item(1)->isSelected());
        QTest::keyClick(volumes_box, Qt::Key_Up);
        QVERIFY(volumes_box->item(0)->isSelected());
        QCOMPARE(selections, 2);
        // The report of that selection asks for its drive.
        QTRY_VERIFY(tools->call_count("findmnt") >= 2);
    }

    // In a small window the SMART view keeps 8 lines; the Analysis Summary
    // gives way first.
    void small_window_keeps_the_smart_view()
    {
        const int analysis_before = analysis_box->height();
        app->resize(800, 600);
        QTRY_COMPARE(app->size(), QSize(800, 600));
        // With a line spacing of 16 pixels, for example, the view must be at least 128 pixels
        // high. On failure the message shows the actual height.
        QVERIFY2(smart_box->height() >= 8 * smart_box->fontMetrics().lineSpacing(),
                 qPrintable(QString::number(smart_box->height())));
        QVERIFY(analysis_box->height() < analysis_before);
        // Enlarging the window must give the analysis view its former height back, so the
        // shrinking is not permanent.
        app->resize(850, 760);
        QTRY_COMPARE(analysis_box->height(), analysis_before);
    }

    // Extra height goes to the SMART and output views in equal shares.
    void extra_height_shared_equally()
    {
        const auto heights = [this] {
            return QList<int>{volumes_box->height(), smart_box->height(), output_box->height(), analysis_box->height()};
        };
        const QList<int> before = heights();
        // 101 is odd on purpose of the check: it cannot be halved evenly, so shares of 50 and 51
        // are right and the last comparison allows a difference of 1.
        app->resize(app->width(), app->height() + 101);
        // Waits until the layout has handed out the new height; the two views together must take
        // all 101 pixels, while the list and the analysis view keep theirs.
        QTRY_COMPARE(heights().at(1) + heights().at(2), before.at(1) + before.at(2) + 101);
        const QList<int> after = heights();
        QCOMPARE(after.at(0), before.at(0));
        QCOMPARE(after.at(3), before.at(3));
        QVERIFY(qAbs((after.at(1) - before.at(1)) - (after.at(2) - before.at(2))) <= 1);
    }

    void posted_steps()
    {
        const QThread *ui_thread = QThread::currentThread();
        QPointer<VelloraApp> self(app.get());
        std::atomic<const QThread *> ran_on{nullptr};
        int after_failure = 0;
        std::thread worker([&] {
            // The steps hold references to local variables of this test, so they must have run
            // before it returns; the wait for after_failure sees to that.
            vellora::post_to(self, [&](VelloraApp &) { ran_on = QThread::currentThread(); });
            // The exception must be stopped inside the posted step. If it escaped into the event
            // loop, the third step would not be reached.
            vellora::post_to(self, [](VelloraApp &) { throw std::runtime_error("posted failure"); });
            vellora::post_to(self, [&](VelloraApp &) { ++after_failure; });
        });
        worker.join();
        // The steps run while this line processes events. Reading ran_on afterwards relies on the
        // first step having run before the third, that is, in the order of posting.
        QTRY_COMPARE(after_failure, 1);
        QCOMPARE(ran_on.load(), ui_thread);
    }

    void posted_step_dropped_when_window_is_gone()
    {
        bool ran = false;
        // Posted from the window's own thread, and still it must wait for the event loop: a step
        // run at once would set ran before the window is gone.
        vellora::post_to(QPointer<VelloraApp>(app.get()), [&](VelloraApp &) { ran = true; });
        app.reset();
        // Gives the pending step its chance to run; without this, ran would stay false for lack of
        // an event loop.
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }

    // Last: ending the event loop marks the whole thread as quitting.
    void exit_ends_the_event_loop()
    {
        QEventLoop loop;
        // Fires once loop.exec() is running, because Exit needs a running loop to end.
        QTimer::singleShot(0, [this] { menu_action(options_menu(*app), QStringLiteral("Exit"))->trigger(); });
        // Fallback in case Exit does not end the loop: after 5 seconds it returns 1 and the
        // comparison fails instead of hanging. With &loop as context, the timer is dropped when
        // the loop is destroyed.
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
        QCOMPARE(loop.exec(), 0);
    }
};

// Creates the QApplication and runs the slots in the order they are declared, which is what keeps
// exit_ends_the_event_loop() last. The moc output is included below because the Q_OBJECT class is
// defined in a source file.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
