#pragma once

#include <QString>

class QWidget;

namespace vellora {

// Modal message boxes whose text is plain text, never markup: their texts
// carry paths, tool answers and drive strings, which Qt would otherwise take
// for rich text as soon as the first line holds a tag.
// details, when given, is shown under the box's "Show Details…" button.
void plain_information(QWidget *parent, const QString &title, const QString &text, const QString &details = {});
void plain_warning(QWidget *parent, const QString &title, const QString &text);
void plain_critical(QWidget *parent, const QString &title, const QString &text, const QString &details = {});

// Asks a question to be answered Yes or No, No being the default button.
// True for Yes.
bool plain_question(QWidget *parent, const QString &title, const QString &text);

} // namespace vellora
