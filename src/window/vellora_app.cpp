#include "window/vellora_app.h"

#include "tools/password_store.h"
#include "window/app_identity.h"
#include "window/plain_message.h"
#include "window/styles.h"
#include "window/view_text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTextCursor>
#include <QTextEdit>

namespace vellora {

VelloraApp::VelloraApp(const VelloraOptions &options_, const std::function<StartupProbe()> &startup)
    : options(options_)
{
    set_run_limits(options.run_limits);
    QCoreApplication::setApplicationName(QStringLiteral("vellora"));
    // Task bars and Wayland compositors match the window to its launcher by this id.
    QGuiApplication::setDesktopFileName(QLatin1String(APP_ID));
    setWindowTitle(QStringLiteral("Vellora \u2014 Drive Diagnostic Tool"));
    resize(850, 760);
    _build_ui();
    const StartupProbe probe = startup ? startup() : run_startup_probe();
    QApplication::setWindowIcon(probe.icon_images.isEmpty() ? app_icon() : app_icon(probe.icon_images));
    show_volumes(probe.volumes);
}

VelloraApp::~VelloraApp() = default;

QTextCharFormat VelloraApp::view_format(const QTextEdit *view, const QString &style) const
{
    if (view == smart_box)
        return smart_style(style);
    if (view == analysis_box)
        return analysis_style(style, view->palette());
    return {};
}

void VelloraApp::append_styled(QTextEdit *view, const QString &text, const QString &style)
{
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    insert_view_text(end, text, view_format(view, style));
}

void VelloraApp::save_password()
{
    const QString password = pw_entry->text().trimmed();
    set_sudo_password(password);
    // A report asked for before had no password to work with.
    if (!password.isEmpty())
        on_volume_select();
    if (!password.isEmpty())
        plain_information(this, QStringLiteral("Authorization"), QStringLiteral("Password saved for this session."));
    else
        plain_warning(this, QStringLiteral("Authorization"), QStringLiteral("No password entered."));
}

void VelloraApp::clear_results()
{
    smart_box->clear();
    output_box->clear();
    analysis_box->clear();
    shown_drive.reset();
    shown_history_lines = 0;
    update_history_action();
}

void VelloraApp::refresh_all()
{
    // Reports still on their way belong to the list that is going.
    ++selection_serial;
    clear_results();
    run_in_background("refresh_all", refresh_action, QStringLiteral("Listing volumes\u2026"),
                      [](const StatusSay &) -> UiStep {
                          const VolumeProbe probe = probe_volumes();
                          return [probe](VelloraApp &app) { app.show_volumes(probe); };
                      });
}

void VelloraApp::show_smart_menu(const QPoint &global_pos)
{
    // QMenu takes and releases its own input grab; nothing is left held.
    smart_menu->popup(global_pos);
}

void VelloraApp::copy_smart_selection()
{
    const QTextCursor cursor = smart_box->textCursor();
    if (!cursor.hasSelection())
        return;
    QGuiApplication::clipboard()->setText(
        view_text(*smart_box->document(), cursor.selectionStart(), cursor.selectionEnd()));
}

void VelloraApp::select_all_smart()
{
    smart_box->selectAll();
}

} // namespace vellora
