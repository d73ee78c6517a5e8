#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace vellora::test {

// True when no process, not even an unreaped zombie, has this pid.
inline bool process_gone(pid_t pid)
{
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

// Live (non-zombie) processes whose argument vector is exactly argv.
inline int count_running(const QStringList &argv)
{
    const QByteArray wanted = argv.join(QChar(u'\0')).toUtf8() + '\0';
    int found = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly) || cmdline.readAll() != wanted || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) S ...": the state follows the last parenthesis.
        const QByteArray fields = stat.readAll();
        if (fields.mid(fields.lastIndexOf(')') + 2, 1) != "Z")
            ++found;
    }
    return found;
}

// Sets an environment variable for one scope and puts the old value back.
class EnvOverride {
public:
    EnvOverride(const char *name, const QByteArray &value)
        : name(name)
        , had_value(qEnvironmentVariableIsSet(name))
        , old_value(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvOverride()
    {
        if (had_value)
            qputenv(name, old_value);
        else
            qunsetenv(name);
    }
    EnvOverride(const EnvOverride &) = delete;
    EnvOverride &operator=(const EnvOverride &) = delete;

private:
    const char *name;
    bool had_value;
    QByteArray old_value;
};

} // namespace vellora::test
