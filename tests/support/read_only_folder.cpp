/*
 * Makes a folder unwritable for one test by taking its write permission and, for root, mounting a
 * read-only tmpfs over it.
 */
#include "support/read_only_folder.h"

#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace vellora::test {

SmallFileSystem::SmallFileSystem(const QString &at, const QString &options)
    : at(at)
{
    mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", options, "tmpfs", at}) == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    if (mounted)
        QProcess::execute("umount", {at});
}

ReadOnlyFolder::ReadOnlyFolder(const QString &folder)
    : folder(folder)
{
    is_ready = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root writes to read-only folders, but not to a read-only file system.
    if (is_ready && geteuid() == 0) {
        mount.emplace(folder, "ro,size=64k");
        is_ready = mount->mounted;
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // The tmpfs goes first: while it covers the folder, the permission change would hit the
    // read-only file system and leave the folder itself locked.
    mount.reset();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace vellora::test
