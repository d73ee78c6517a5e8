#pragma once

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace vellora::test {

// Files under /dev that stand in for drive nodes, for the program path,
// which looks a drive's node up for real. The fakes name them as the
// devices of their mounts.
class StandInNodes {
public:
    // The folder of the nodes, under /dev.
    QString dir() const { return folder.path(); }

    // A new node named name in dir().
    QString node(const QString &name) const
    {
        QFile file(folder.filePath(name));
        if (!folder.isValid() || !file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot create a stand-in node under /dev/shm");
        return file.fileName();
    }

private:
    QTemporaryDir folder{QStringLiteral("/dev/shm/vellora-nodes-XXXXXX")};
};

} // namespace vellora::test
