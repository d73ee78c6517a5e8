#include "tools/device_type_memory.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace vellora {

namespace {

// Report and self-test workers of several drives ask at once.
QMutex guard;
QHash<QString, QString> types;

} // namespace

std::optional<QString> remembered_device_type(const QString &dev)
{
    const QMutexLocker lock(&guard);
    const auto found = types.constFind(dev);
    if (found == types.cend())
        return std::nullopt;
    return *found;
}

void remember_device_type(const QString &dev, const QString &type)
{
    const QMutexLocker lock(&guard);
    types.insert(dev, type);
}

void forget_device_types()
{
    const QMutexLocker lock(&guard);
    types.clear();
}

} // namespace vellora
