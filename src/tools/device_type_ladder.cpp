#include "tools/device_type_ladder.h"

#include "tools/command_runner.h"
#include "tools/device_type_memory.h"
#include "tools/smartctl.h"

namespace vellora {

namespace {

// The read-only call that tells whether a type reads the drive.
const QString IDENTITY = QStringLiteral("-i");

RootRunResult run_smartctl(const QString &type, const QStringList &options, const QString &dev, RootMode mode)
{
    QStringList args;
    if (!type.isEmpty())
        args << QStringLiteral("-d") << type;
    return run_as_root(c_locale_command(QStringLiteral("smartctl"), args + options << dev), mode);
}

// The outcome of a plain answer that no retry follows.
DeviceAccess access_without_retry(TypeComplaint complaint)
{
    switch (complaint) {
    case TypeComplaint::unsupported_bridge:
        return DeviceAccess::adapter_unsupported;
    case TypeComplaint::undetectable:
        return DeviceAccess::no_device_type;
    default:
        return DeviceAccess::direct;
    }
}

// Whether an answer read with a remembered type shows that the type no
// longer reads the drive.
bool identity_failed(const QString &text, bool reads_identity)
{
    return reads_identity ? !retry_accepted(text) : text.contains(QLatin1String("Read Device Identity failed"));
}

} // namespace

SmartAnswer run_smartctl_read(const QStringList &options, const QString &dev, RootMode mode)
{
    const quint64 generation = device_type_generation();
    const bool reads_identity = options.contains(IDENTITY);
    if (const auto known = remembered_device_type(dev); known && !known->isEmpty()) {
        const RootRunResult typed = run_smartctl(*known, options, dev, mode);
        if (typed.password_required || !identity_failed(typed.text, reads_identity))
            return {typed.text, {DeviceAccess::through_adapter, *known}, typed.password_required, typed.exit_code};
        // Another drive behind the same adapter, or one swapped in: find again.
        forget_device_type(dev);
    }

    const RootRunResult plain = run_smartctl({}, options, dev, mode);
    // Not read at all: nothing learnt about the device type either.
    if (plain.password_required)
        return {plain.text, {}, true, plain.exit_code};
    const TypeAnswer answer = read_type_answer(plain.text, dev);
    if (answer.complaint != TypeComplaint::unknown_bridge && answer.complaint != TypeComplaint::ambiguous_bridge) {
        remember_device_type(dev, QString(), generation);
        return {plain.text, {access_without_retry(answer.complaint), {}}, false, plain.exit_code};
    }

    for (const QString &type : answer.candidates) {
        RootRunResult trial;
        try {
            trial = run_smartctl(type, reads_identity ? options : QStringList{IDENTITY}, dev, mode);
        } catch (const CommandError &) {
            // This type could not even be run; the next may.
            continue;
        }
        if (!retry_accepted(trial.text))
            continue;
        remember_device_type(dev, type, generation);
        const RootRunResult accepted = reads_identity ? trial : run_smartctl(type, options, dev, mode);
        return {accepted.text, {DeviceAccess::through_adapter, type}, false, accepted.exit_code};
    }
    // No type to start a self-test with either: the plain call it is.
    remember_device_type(dev, QString(), generation);
    return {plain.text, {DeviceAccess::adapter_refused, {}}, false, plain.exit_code};
}

QString run_smartctl_command(const QStringList &options, const QString &dev, RootMode mode)
{
    std::optional<QString> type = remembered_device_type(dev);
    if (!type) {
        run_smartctl_read({IDENTITY}, dev, mode);
        type = remembered_device_type(dev);
    }
    return run_smartctl(type.value_or(QString()), options, dev, mode).text;
}

} // namespace vellora
