#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace vellora::test {

// Puts first on PATH a `sudo` that is found but cannot be started (its
// interpreter does not exist), for the failures the runner raises then.
// Create it after FakeTools; PATH is restored when it goes.
class UnstartableSudo {
public:
    UnstartableSudo()
        : saved_path(qgetenv("PATH"))
    {
        QFile sudo(folder.filePath(QStringLiteral("sudo")));
        if (!folder.isValid() || !sudo.open(QIODevice::WriteOnly) || sudo.write("#!/nonexistent/interpreter\n") < 0)
            throw std::runtime_error("cannot write the unstartable sudo");
        sudo.close();
        sudo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                            | QFile::ReadOther | QFile::ExeOther);
        qputenv("PATH", folder.path().toLocal8Bit() + ':' + saved_path);
    }
    ~UnstartableSudo() { qputenv("PATH", saved_path); }
    UnstartableSudo(const UnstartableSudo &) = delete;
    UnstartableSudo &operator=(const UnstartableSudo &) = delete;

private:
    QTemporaryDir folder;
    QByteArray saved_path;
};

} // namespace vellora::test
