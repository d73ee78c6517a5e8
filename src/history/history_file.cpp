/*
 * Locates, creates, sets aside and deletes the history file, working on it as a plain file and
 * never through SQLite. The journal files go along when it is moved or deleted, because SQLite
 * finds them by the database's name.
 */
#include "history/history_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vellora {

namespace {

// SQLite's write-ahead log and its index beside the file.
const QStringList JOURNAL_SUFFIXES = {QStringLiteral("-wal"), QStringLiteral("-shm")};

QString cannot_write(const QString &folder)
{
    return QStringLiteral("cannot write to ") + folder;
}

} // namespace

QString history_file_path()
{
    QString data_home = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset variable gives an empty text, which is not an absolute path, so this one test
    // covers unset, empty and relative values.
    if (!QDir::isAbsolutePath(data_home))
        data_home = QDir::homePath() + QStringLiteral("/.local/share");
    return data_home + QStringLiteral("/vellora/history.sqlite");
}

QString prepare_history_file(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            return cannot_write(folder);
        // Only a folder made here is restricted; one that already existed keeps its mode.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    if (QFileInfo::exists(path))
        return {};
    QFile file(path);
    // NewOnly: another window may have made it meanwhile, which is as good.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && !QFileInfo::exists(path))
        return cannot_write(folder);
    return {};
}

QString move_history_aside(const QString &path, const QDateTime &at)
{
    const QString moved =
        path + QStringLiteral(".broken-") + at.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(path, moved))
        return {};
    // Moved under the new name so that the log stays with its database and is not met by a new
    // file at the old path.
    for (const QString &suffix : JOURNAL_SUFFIXES) {
        if (QFileInfo::exists(path + suffix))
            QFile::rename(path + suffix, moved + suffix);
    }
    return moved;
}

QString delete_history_file(const QString &path)
{
    // The journals go first, so that stopping midway leaves no old log beside a missing database.
    for (const QString &suffix : JOURNAL_SUFFIXES)
        QFile::remove(path + suffix);
    QFile file(path);
    if (file.exists() && !file.remove())
        return file.errorString();
    return {};
}

} // namespace vellora
