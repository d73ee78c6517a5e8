#pragma once

#include <QString>

#include <optional>

namespace vellora {

// The smartctl -d type found for each whole-disk device, for as long as the
// program runs or until the volume list is refreshed. Memory only; safe from
// any thread.

// The type found for dev: empty when the plain call does, absent when no
// read-only call has told yet.
std::optional<QString> remembered_device_type(const QString &dev);
void remember_device_type(const QString &dev, const QString &type);
void forget_device_types();

} // namespace vellora
