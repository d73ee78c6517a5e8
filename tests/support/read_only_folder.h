#pragma once

#include <QString>

#include <optional>

namespace vellora::test {

// A tmpfs mounted at a folder for one test, as only root can: the one way to
// have root meet a read-only or a full file system. Unmounted when it goes.
class SmallFileSystem {
public:
    SmallFileSystem(const QString &at, const QString &options);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted = false;

private:
    QString at;
};

// An existing folder nobody may write to, root included: read-only
// permissions, and for root a read-only tmpfs over it. Writable again when
// it goes.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False when root could not mount the tmpfs, so the folder is writable.
    bool ready() const { return is_ready; }

private:
    QString folder;
    std::optional<SmallFileSystem> mount;
    bool is_ready = false;
};

} // namespace vellora::test
