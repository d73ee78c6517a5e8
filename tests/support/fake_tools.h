#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vellora::test {

// A scenario for the fake tools in tests/fakebin: puts them first on PATH,
// points them at a fresh folder, and reads back what they were called with.
// XDG_DATA_HOME points into the folder too, so the drive history starts empty.
// One scenario at a time per process (it sets environment variables).
class FakeTools {
public:
    // With names, only those fakes come first on PATH; the real tools serve
    // the rest.
    explicit FakeTools(const QStringList &only = {});
    ~FakeTools();

    QString dir() const { return folder.path(); }

    // The answer of every call of tool, or only of call number `call` (from 1).
    void answer(const QString &tool, const QByteArray &out, const QByteArray &err = {}, int rc = 0, int call = 0);
    // A sh script run in place of tool (for call `call` only, when not 0);
    // it gets the call's arguments and FAKE_CALL, the call's number.
    void script(const QString &tool, const QByteArray &body, int call = 0);
    // The password the fake sudo accepts; without one it accepts any.
    void accept_password(const QString &password);

    int call_count(const QString &tool) const;
    QStringList args(const QString &tool, int call) const; // call from 1
    QByteArray stdin_of_sudo(int call) const;
    QByteArray env_of(const QString &tool, int call) const;
    QStringList call_order() const; // "tool N" lines

    // A file in the scenario folder, for scripts to share state.
    void write_file(const QString &name, const QByteArray &content) const;
    QByteArray read_file(const QString &name) const;

private:
    QTemporaryDir folder;
    QByteArray saved_path;
    QByteArray saved_fake_dir;
    QByteArray saved_data_home;
};

// The text of a file under tests/fixtures.
QByteArray fixture(const QString &relative_path);

} // namespace vellora::test
