#pragma once

#include "engine/drive_assessment.h"
#include "engine/drive_check.h"
#include "readers/drive_list.h"

#include <QAbstractListModel>
#include <QList>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vellora {

// Where a listed drive's reading stands.
enum class RowState {
    needs_password, // nothing read: no password was saved
    reading,
    read,         // level (and temperature) from the engine
    asleep,       // left asleep, not read
    virtual_disk, // no SMART data to read
    unreadable,   // reason says why
};

// One drive of the drive list and what is known of its health.
struct DriveRow {
    ListedDrive drive;
    QStringList mount_points; // of its partitions and the devices on them
    RowState state = RowState::needs_password;
    DriveLevel level = DriveLevel::unknown;
    std::optional<qint64> temperature; // degrees Celsius
    QString reason;                    // why it could not be read
};

// The reason a refused password gives every row.
inline const QString PASSWORD_NOT_ACCEPTED = QStringLiteral("the password was not accepted.");

// A size in decimal units, as drive makers label their drives: "512 GB",
// "2 TB", "1.5 TB".
QString size_words(qint64 bytes);

// The row as tests and screen readers read it, two lines:
// "{device} – {model} – {size}" and the state in words.
QString row_text(const DriveRow &row);

// The state line alone: "Watch – 41 °C", "Asleep – not woken", ...
QString state_words(const DriveRow &row);

// Transport, serial and mount points, one per line.
QString row_tooltip(const DriveRow &row);

// The row's state after check read its drive.
void take_check(DriveRow &row, const DriveCheck &check);

// The drives of the drive list, one row each, for drives_view. Display text,
// tooltip and the level's colour (the verdict colours for the palette it is
// given, so they hold on light and dark palettes alike).
class DriveListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Replaces every row.
    void set_rows(const QList<DriveRow> &rows);
    const QList<DriveRow> &rows() const { return drive_rows; }
    // The row of the drive at path, or -1.
    int row_of(const QString &path) const;
    // Changes one row in place through change.
    void change_row(int row, const std::function<void(DriveRow &)> &change);
    void set_palette(const QPalette &palette);

private:
    QList<DriveRow> drive_rows;
    QPalette palette;
};

} // namespace vellora
