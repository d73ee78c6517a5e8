#include "window/vellora_app.h"

#include "window/ctrl_tab_focus.h"
#include "window/guard.h"
#include "window/pack_column.h"
#include "window/smart_view_input.h"
#include "window/styles.h"
#include "window/view_text.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace vellora {

namespace {

// Connects a signal to an action so that nothing it throws leaves the slot.
template <typename Sender, typename Signal, typename Action>
void on(Sender *sender, Signal signal, QObject *context, const char *where, Action action)
{
    QObject::connect(sender, signal, context, [where, action] { run_guarded(where, action); });
}

// Width of an entry that shows `chars` digits of its font.
int entry_width(const QLineEdit *entry, int chars)
{
    const int text = entry->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars;
    QStyleOptionFrame option;
    option.initFrom(entry);
    option.lineWidth = entry->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, entry);
    const QMargins margins = entry->textMargins();
    // QLineEdit keeps two pixels of its own on each side of the text.
    const QSize contents(text + margins.left() + margins.right() + 4, entry->sizeHint().height());
    return entry->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, entry).width();
}

// Height of a text view that shows `lines` lines of its font.
int text_view_height(const QTextEdit *view, int lines)
{
    const qreal margin = view->document()->documentMargin();
    return lines * view->fontMetrics().lineSpacing() + qCeil(2 * margin) + 2 * view->frameWidth();
}

// Height of a list that shows `lines` items.
int list_height(const QListWidget *list, int lines)
{
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    option.fontMetrics = list->fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0");
    const int row = list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), list).height();
    return lines * std::max(row, list->fontMetrics().height()) + 2 * list->frameWidth();
}

QLabel *bold_label(const QString &text, int point_size)
{
    auto *label = new QLabel(text);
    label->setFont(ui_font(point_size, true));
    return label;
}

QPushButton *styled_button(const QString &text, const char *style, const QString &name = QString())
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setProperty(BUTTON_STYLE, QString::fromLatin1(style));
    button->setStyleSheet(button_style_sheet(QString::fromLatin1(style)));
    return button;
}

// Places widget in row with empty space of `before` and `after` pixels beside it.
void add_spaced(QHBoxLayout *row, QWidget *widget, int before, int after)
{
    row->addSpacing(before);
    row->addWidget(widget);
    row->addSpacing(after);
}

QHBoxLayout *bare_row()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

// A label text as a screen reader should say it: without its colon.
QString spoken(const QLabel *label)
{
    QString text = label->text();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

} // namespace

void VelloraApp::_build_ui()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame;
    outer->addWidget(frame);
    auto *column = new PackColumn(frame);
    column->setContentsMargins(10, 10, 10, 10);

    // Top bar: the password on the left, the Options menu at the top right.
    auto *top_bar = bare_row();
    auto *pw_label = new QLabel(QStringLiteral("Authorization Required:"));
    pw_entry = new QLineEdit;
    pw_entry->setObjectName(QStringLiteral("pw_entry"));
    pw_entry->setEchoMode(QLineEdit::Password);
    pw_entry->setStyleSheet(password_style_sheet());
    pw_entry->setFixedWidth(entry_width(pw_entry, 15));
    pw_entry->setAccessibleName(QStringLiteral("Password"));
    pw_label->setBuddy(pw_entry);
    auto *save_button = styled_button(QStringLiteral("Save"), "Auth.TButton");
    top_bar->addSpacing(5);
    top_bar->addWidget(pw_label);
    add_spaced(top_bar, pw_entry, 2, 2);
    top_bar->addWidget(save_button);
    top_bar->addSpacing(5);
    top_bar->addStretch(1);

    auto *options_button = new QToolButton;
    options_button->setText(QStringLiteral("Options"));
    options_button->setPopupMode(QToolButton::InstantPopup);
    options_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    options_button->setAutoRaise(false);
    auto *options_menu = new QMenu(options_button);
    QAction *clear_action = options_menu->addAction(QStringLiteral("Clear Results"));
    refresh_action = options_menu->addAction(QStringLiteral("Refresh Drives"));
    refresh_action->setObjectName(QStringLiteral("refresh_action"));
    save_report_action = options_menu->addAction(QStringLiteral("Save Report\u2026"));
    save_report_action->setObjectName(QStringLiteral("save_report_action"));
    forget_history_action = options_menu->addAction(QStringLiteral("Forget History\u2026"));
    forget_history_action->setObjectName(QStringLiteral("forget_history_action"));
    options_menu->addSeparator();
    QAction *exit_action = options_menu->addAction(QStringLiteral("Exit"));
    options_button->setMenu(options_menu);
    top_bar->addWidget(options_button, 0, Qt::AlignTop);
    column->add_fixed(top_bar);
    column->add_gap(5);

    // The volume list.
    auto *volumes_label = bold_label(QStringLiteral("Select A Currently Mounted Drive"), 11);
    column->add_fixed(volumes_label);
    volumes_box = new QListWidget;
    volumes_box->setObjectName(QStringLiteral("volumes_box"));
    volumes_box->setFont(fixed_font(11));
    volumes_box->setSelectionMode(QAbstractItemView::SingleSelection);
    volumes_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    volumes_box->setFixedHeight(list_height(volumes_box, 4));
    volumes_box->setAccessibleName(spoken(volumes_label));
    volumes_label->setBuddy(volumes_box);
    column->add_fixed(volumes_box);
    column->add_gap(5);

    // The SMART view: read-only for the keyboard, with its own menu.
    auto *smart_label = bold_label(QStringLiteral("SMART Overview:"), 11);
    column->add_fixed(smart_label);
    smart_box = new ReportView;
    smart_box->setObjectName(QStringLiteral("smart_box"));
    smart_box->setFont(fixed_font());
    smart_box->setStyleSheet(text_view_style_sheet());
    smart_box->setReadOnly(true); // no editing by drag and drop either
    smart_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    smart_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    smart_box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    smart_box->setContextMenuPolicy(Qt::PreventContextMenu);
    smart_box->setAccessibleName(spoken(smart_label));
    smart_label->setBuddy(smart_box);
    smart_menu = new QMenu(smart_box);
    smart_menu->setObjectName(QStringLiteral("smart_menu"));
    QAction *copy_action = smart_menu->addAction(QStringLiteral("Copy"));
    QAction *select_all_action = smart_menu->addAction(QStringLiteral("Select All"));
    smart_menu->addSeparator();
    history_action = smart_menu->addAction(QStringLiteral("Drive History\u2026"));
    history_action->setObjectName(QStringLiteral("history_action"));
    history_action->setEnabled(false);
    options_menu->insertAction(forget_history_action, history_action);
    new SmartViewInput(smart_box, [this](const QPoint &pos) {
        run_guarded("show_smart_menu", [this, pos] { show_smart_menu(pos); });
    });
    column->add_gap(5);
    column->add_growing(smart_box, text_view_height(smart_box, 10));
    column->add_gap(5);

    // A line between the views and the actions.
    auto *separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    column->add_gap(8);
    column->add_fixed(separator);
    column->add_gap(8);

    // The self-test actions.
    auto *tests_row = bare_row();
    short_button = styled_button(QStringLiteral("Run Short Test"), "Action.TButton", QStringLiteral("short_button"));
    long_button = styled_button(QStringLiteral("Run Long Test"), "Action.TButton", QStringLiteral("long_button"));
    log_button = styled_button(QStringLiteral("View Self-Test Log"), "Action.TButton", QStringLiteral("log_button"));
    auto *clear_button = styled_button(QStringLiteral("Clear Fields"), "ClearFields");
    tests_row->addWidget(bold_label(QStringLiteral("Diagnostic Tests"), 10));
    tests_row->addSpacing(15);
    add_spaced(tests_row, short_button, 5, 5);
    add_spaced(tests_row, long_button, 5, 5);
    add_spaced(tests_row, log_button, 10, 10);
    add_spaced(tests_row, clear_button, 10, 10);
    tests_row->addStretch(1);
    column->add_fixed(tests_row);
    selftest_progress_area = new QWidget;
    selftest_progress_area->setObjectName(QStringLiteral("selftest_progress_area"));
    auto *progress_rows = new QVBoxLayout(selftest_progress_area);
    progress_rows->setContentsMargins(0, 0, 0, 0);
    column->add_fixed(selftest_progress_area);
    column->add_gap(10);

    // Power-off, against the right edge.
    auto *power_row = bare_row();
    // "&&" shows one ampersand; a single one would mark a shortcut letter.
    unmount_button =
        styled_button(QStringLiteral("Unmount && Stop Drive:"), "Action.TButton", QStringLiteral("unmount_button"));
    unmount_entry = new QLineEdit(QStringLiteral("/dev/sdX"));
    unmount_entry->setObjectName(QStringLiteral("unmount_entry"));
    unmount_entry->setFixedWidth(entry_width(unmount_entry, 12));
    unmount_entry->setAccessibleName(QStringLiteral("Device to unmount and power off"));
    power_row->addStretch(1);
    add_spaced(power_row, unmount_button, 10, 5);
    power_row->addSpacing(5);
    power_row->addWidget(unmount_entry);
    column->add_gap(5);
    column->add_fixed(power_row);
    column->add_gap(5);

    // The output view.
    auto *output_label = bold_label(QStringLiteral("Drive Info / Diagnostic Output:"), 11);
    column->add_fixed(output_label);
    output_box = new ReportView;
    output_box->setObjectName(QStringLiteral("output_box"));
    output_box->setFont(fixed_font());
    output_box->setStyleSheet(text_view_style_sheet());
    // Tab leaves the view like everywhere else; Ctrl+Tab does too.
    output_box->setTabChangesFocus(true);
    output_box->setLineWrapMode(QTextEdit::NoWrap);
    output_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    output_box->setAcceptRichText(false);
    output_box->setAccessibleName(spoken(output_label));
    new CtrlTabFocus(output_box);
    output_label->setBuddy(output_box);
    column->add_gap(5);
    column->add_growing(output_box, text_view_height(output_box, 8));
    column->add_gap(5);

    // The analysis view keeps its height.
    auto *analysis_label = bold_label(QStringLiteral("Analysis Summary"), 10);
    column->add_fixed(analysis_label);
    analysis_box = new ReportView;
    analysis_box->setObjectName(QStringLiteral("analysis_box"));
    analysis_box->setFont(fixed_font());
    analysis_box->setStyleSheet(text_view_style_sheet());
    analysis_box->setTabChangesFocus(true);
    analysis_box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A verdict block longer than the view must not end mid-line out of reach.
    analysis_box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    analysis_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    analysis_box->setAcceptRichText(false);
    analysis_box->setFixedHeight(text_view_height(analysis_box, 8));
    analysis_box->setAccessibleName(spoken(analysis_label));
    new CtrlTabFocus(analysis_box);
    analysis_label->setBuddy(analysis_box);
    column->add_gap(5);
    column->add_fixed(analysis_box);
    column->add_gap(5);

    // What a background action is doing; empty, but as high, when none runs.
    status_line = new QLabel;
    status_line->setObjectName(QStringLiteral("status_line"));
    status_line->setFixedHeight(status_line->fontMetrics().height());
    column->add_fixed(status_line);

    // Tab order follows the window from top to bottom, left to right.
    const QList<QWidget *> tab_chain = {pw_entry,      save_button, options_button, volumes_box,  smart_box,
                                        short_button,  long_button, log_button,     clear_button, unmount_button,
                                        unmount_entry, output_box,  analysis_box};
    for (qsizetype i = 1; i < tab_chain.size(); ++i)
        setTabOrder(tab_chain[i - 1], tab_chain[i]);

    on(save_button, &QPushButton::clicked, this, "save_password", [this] { save_password(); });
    on(pw_entry, &QLineEdit::returnPressed, this, "save_password", [this] { save_password(); });
    on(clear_action, &QAction::triggered, this, "clear_results", [this] { clear_results(); });
    on(refresh_action, &QAction::triggered, this, "refresh_all", [this] { refresh_all(); });
    on(save_report_action, &QAction::triggered, this, "save_report", [this] { save_report(); });
    // Nothing to save while the views are empty.
    for (QTextEdit *view : {smart_box, output_box, analysis_box})
        on(view->document(), &QTextDocument::contentsChanged, this, "update_save_report",
           [this] { update_save_report(); });
    update_save_report();
    on(history_action, &QAction::triggered, this, "show_drive_history", [this] { show_drive_history(); });
    on(forget_history_action, &QAction::triggered, this, "forget_history", [this] { forget_history(); });
    on(exit_action, &QAction::triggered, this, "exit", [] { QCoreApplication::exit(0); });
    on(copy_action, &QAction::triggered, this, "copy_smart_selection", [this] { copy_smart_selection(); });
    on(select_all_action, &QAction::triggered, this, "select_all_smart", [this] { select_all_smart(); });
    on(volumes_box, &QListWidget::itemSelectionChanged, this, "on_volume_select", [this] {
        selection_just_changed = true;
        QMetaObject::invokeMethod(
            this, [this] { selection_just_changed = false; }, Qt::QueuedConnection);
        on_volume_select();
    });
    on(volumes_box, &QListWidget::itemPressed, this, "on_volume_press", [this] { on_volume_press(); });
    on(short_button, &QPushButton::clicked, this, "start_smart_test",
       [this] { start_smart_test(QStringLiteral("short")); });
    on(long_button, &QPushButton::clicked, this, "start_smart_test",
       [this] { start_smart_test(QStringLiteral("long")); });
    on(log_button, &QPushButton::clicked, this, "view_selftest_log", [this] { view_selftest_log(); });
    on(clear_button, &QPushButton::clicked, this, "clear_results", [this] { clear_results(); });
    on(unmount_button, &QPushButton::clicked, this, "unmount_drive", [this] { unmount_drive(); });
}

} // namespace vellora
