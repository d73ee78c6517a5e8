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

// Which memory a finding belongs to: forgetting starts a new generation, so
// a call that began before a refresh tells the fresh memory nothing.
quint64 device_type_generation();

// Remembers type for dev when generation is still the memory's own.
void remember_device_type(const QString &dev, const QString &type, quint64 generation);
// Forgets what was found for dev alone, in any generation.
void forget_device_type(const QString &dev);
void forget_device_types();

} // namespace vellora
