#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;
class QWidget;

namespace vellora {

// Width of an entry that shows `chars` digits of its font.
int entry_width(const QLineEdit *entry, int chars);

// Height of a text view that shows `lines` lines of its font.
int text_view_height(const QTextEdit *view, int lines);

// Height of a list that shows `lines` items.
int list_height(const QListWidget *list, int lines);

// A label in the default UI font at point_size, bold.
QLabel *bold_label(const QString &text, int point_size);

// A button in one of the named button styles (styles.h).
QPushButton *styled_button(const QString &text, const char *style, const QString &name = QString());

// Places widget in row with empty space of `before` and `after` pixels beside it.
void add_spaced(QHBoxLayout *row, QWidget *widget, int before, int after);

// A row without margins or spacing of its own.
QHBoxLayout *bare_row();

// A label text as a screen reader should say it: without its colon.
QString spoken(const QLabel *label);

} // namespace vellora
