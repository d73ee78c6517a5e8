#pragma once

#include <QStringView>

#include <optional>

namespace vellora {

// A "Label: value" line of a report, such as "Available Spare:    100%".
struct LabelledLine {
    QStringView value; // what follows the label, without white space around it
    qsizetype end = 0; // where the line ends in the text
};

// The first line at or after from that begins, after optional white space,
// with label exactly (letter case and blanks as given).
std::optional<LabelledLine> find_labelled_line(QStringView text, QStringView label, qsizetype from = 0);

// Of the lines labelled with any of labels, the first in the text.
std::optional<LabelledLine> first_labelled_line(QStringView text, std::initializer_list<QStringView> labels);

} // namespace vellora
