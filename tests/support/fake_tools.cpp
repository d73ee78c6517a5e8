/*
 * Runs a test scenario against fake command-line tools and exchanges plain files with them through
 * a temporary folder. The constructor points the process environment at the fakes and the folder,
 * and the destructor puts the old values back. Answers and scripts have to be written before the
 * code under test runs, and recordings are read afterwards. Because the environment belongs to the
 * whole process, overlapping scenarios must end in reverse order of creation.
 */
#include "support/fake_tools.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace vellora::test {

namespace {

void write_all(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A missing file reads as empty, so asking about a tool that has not run gives no calls and no
// arguments instead of an error.
QByteArray read_all(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Call 0 stands for the plain name, as in "lsblk", while call 2 gives "lsblk.2".
QString call_name(const QString &tool, int call)
{
    return call == 0 ? tool : tool + QLatin1Char('.') + QString::number(call);
}

} // namespace

// The old values are taken here, before the body overwrites them.
FakeTools::FakeTools(const QStringList &only)
    : saved_path(qgetenv("PATH"))
    , saved_fake_dir(qgetenv("FAKE_DIR"))
    , saved_data_home(qgetenv("XDG_DATA_HOME"))
{
    if (!folder.isValid())
        throw std::runtime_error("cannot create a scenario folder");
    QString bin = QStringLiteral(FAKEBIN);
    // With a list of tools, the scenario gets its own bin folder holding links to just those
    // fakes. Other tools are then looked up in the rest of PATH.
    if (!only.isEmpty()) {
        bin = folder.filePath(QStringLiteral("bin"));
        if (!QDir().mkdir(bin))
            throw std::runtime_error("cannot create " + bin.toStdString());
        for (const QString &tool : only) {
            if (!QFile::link(QStringLiteral(FAKEBIN "/") + tool, bin + QLatin1Char('/') + tool))
                throw std::runtime_error("cannot link the fake " + tool.toStdString());
        }
    }
    // The fakes come first and win the search. The earlier PATH stays behind them, so commands
    // without a fake can still be found.
    qputenv("PATH", bin.toLocal8Bit() + ':' + saved_path);
    // Each scenario starts without drive history, and never writes the real one.
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("FAKE_DIR", folder.path().toLocal8Bit());
}

FakeTools::~FakeTools()
{
    qputenv("PATH", saved_path);
    // qgetenv gives a null array for an unset variable. A variable that was set but empty is thus
    // restored as empty, not removed.
    if (saved_data_home.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved_data_home);
    if (saved_fake_dir.isEmpty())
        qunsetenv("FAKE_DIR");
    else
        qputenv("FAKE_DIR", saved_fake_dir);
}

void FakeTools::answer(const QString &tool, const QByteArray &out, const QByteArray &err, int rc, int call)
{
    const QString base = folder.filePath(call_name(tool, call));
    write_all(base + ".out", out);
    write_all(base + ".err", err);
    write_all(base + ".rc", QByteArray::number(rc));
}

void FakeTools::script(const QString &tool, const QByteArray &body, int call)
{
    write_all(folder.filePath(call_name(tool, call) + ".sh"), body);
}

void FakeTools::accept_password(const QString &password)
{
    write_all(folder.filePath("password"), password.toUtf8());
}

int FakeTools::call_count(const QString &tool) const
{
    // A missing count file yields an empty text, which toInt() turns into 0.
    return read_all(folder.filePath(tool + ".count")).trimmed().toInt();
}

QStringList FakeTools::args(const QString &tool, int call) const
{
    const QByteArray raw = read_all(folder.filePath(call_name(tool, call) + ".args"));
    QStringList out;
    // chopped(1) needs at least one byte, so an empty recording must return before it is reached.
    if (raw.isEmpty())
        return out;
    // "-n\0-o\0" loses its last NUL and splits into two arguments. Left in place, that NUL would
    // add an empty third one. Empty arguments in between are kept.
    for (const QByteArray &a : raw.chopped(1).split('\0')) // each argument ends in a NUL
        out << QString::fromUtf8(a);
    return out;
}

QByteArray FakeTools::stdin_of_sudo(int call) const
{
    return read_all(folder.filePath(call_name("sudo", call) + ".stdin"));
}

QByteArray FakeTools::env_of(const QString &tool, int call) const
{
    return read_all(folder.filePath(call_name(tool, call) + ".env"));
}

QStringList FakeTools::call_order() const
{
    // Skipping empty parts drops the one after the final line feed.
    return QString::fromUtf8(read_all(folder.filePath("calls"))).split('\n', Qt::SkipEmptyParts);
}

void FakeTools::write_file(const QString &name, const QByteArray &content) const
{
    write_all(folder.filePath(name), content);
}

QByteArray FakeTools::read_file(const QString &name) const
{
    return read_all(folder.filePath(name));
}

QByteArray fixture(const QString &relative_path)
{
    const QString path = QStringLiteral(FIXTURES "/") + relative_path;
    QFile f(path);
    // Unlike read_all, this throws on a missing file, so a test cannot go on with empty data.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + path.toStdString());
    return f.readAll();
}

} // namespace vellora::test
