/*
 * Keeps one process-wide map from device path to smartctl type and a generation counter, both
 * behind one mutex. A search reads the generation first, runs its slow calls without the lock, and
 * hands that number back with its finding.
 */
#include "tools/device_type_memory.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace vellora {

namespace {

// Report and self-test workers of several drives ask at once.
QMutex guard;
QHash<QString, QString> types;
quint64 generation = 0;

} // namespace

std::optional<QString> remembered_device_type(const QString &dev)
{
    const QMutexLocker lock(&guard);
    const auto found = types.constFind(dev);
    if (found == types.cend())
        return std::nullopt;
    return *found;
}

quint64 device_type_generation()
{
    const QMutexLocker lock(&guard);
    return generation;
}

void remember_device_type(const QString &dev, const QString &type, quint64 found_in)
{
    const QMutexLocker lock(&guard);
    // A search begun in generation 3 that ends after a refresh made it 4 stores nothing.
    if (found_in == generation)
        types.insert(dev, type);
}

void forget_device_type(const QString &dev)
{
    const QMutexLocker lock(&guard);
    types.remove(dev);
}

void forget_device_types()
{
    const QMutexLocker lock(&guard);
    types.clear();
    ++generation;
}

} // namespace vellora
