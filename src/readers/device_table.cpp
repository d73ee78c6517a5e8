#include "readers/device_table.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace vellora {

namespace {

// Kernel name -> its distinct parents. A name alone (padded with blanks) has
// no parent. List mode repeats a device once per parent, and everything below
// it with it, hence the distinct set.
QHash<QString, QStringList> parents_by_name(const QString &table)
{
    QHash<QString, QStringList> parents;
    for (const QString &line : table.split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Blank lines and messages are no rows of the table.
        if (fields.isEmpty() || fields.size() > 2)
            continue;
        QStringList &known = parents[fields.first()];
        if (fields.size() == 2 && !known.contains(fields.last()))
            known << fields.last();
    }
    return parents;
}

} // namespace

bool is_one_name(const QString &text)
{
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

std::optional<QString> whole_disk_name(const QString &table, const QString &kname)
{
    const QHash<QString, QStringList> parents = parents_by_name(table);
    QString top = kname;
    for (int step = 0; step < MAX_PARENT_STEPS; ++step) {
        const QStringList above = parents.value(top);
        if (above.isEmpty())
            break;
        if (above.size() > 1)
            return std::nullopt;
        top = above.first();
    }
    return top;
}

} // namespace vellora
