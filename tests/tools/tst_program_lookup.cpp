/*
 * Checks where find_program looks for a tool. initTestCase puts an executable blkid and a plain
 * file into a temporary folder; then each table row sets PATH, looks up one name and compares the
 * path found, with an empty string for no match. Some rows depend on that folder, so it must be
 * filled before they run.
 */
#include "tools/program_lookup.h"

#include "process_checks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using vellora::find_program;
using vellora::test::EnvOverride;

class TestProgramLookup : public QObject {
    Q_OBJECT

private:
    QTemporaryDir own_bin;

    QString own_tool(const QString &name, QFile::Permissions permissions)
    {
        QFile tool(own_bin.filePath(name));
        // qFatal rather than QVERIFY, whose bare return does not compile in a function that
        // returns a QString.
        if (!tool.open(QIODevice::WriteOnly) || tool.write("#!/bin/sh\n") < 0 || !tool.setPermissions(permissions))
            qFatal("cannot write %s", qPrintable(tool.fileName()));
        return tool.fileName();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(own_bin.isValid());
        own_tool(QStringLiteral("blkid"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        own_tool(QStringLiteral("vellora-plain-file"), QFile::ReadOwner | QFile::WriteOwner);
        // A skip in initTestCase skips all tests of the class, including rows that do not need the
        // system's blkid.
        if (!QFile::exists(QStringLiteral("/usr/sbin/blkid")))
            QSKIP("these cases need /usr/sbin/blkid (util-linux)");
    }

    void finds_programs_data()
    {
        QTest::addColumn<QString>("path_variable");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        const QString own = own_bin.path();
        QTest::newRow("on PATH") << QStringLiteral("/usr/bin:/bin") << QStringLiteral("sh")
                                 << QStringLiteral("/usr/bin/sh");
        QTest::newRow("sbin tool, PATH without sbin")
            << QStringLiteral("/usr/bin:/bin") << QStringLiteral("blkid") << QStringLiteral("/usr/sbin/blkid");
        QTest::newRow("sbin tool, empty PATH")
            << QString() << QStringLiteral("blkid") << QStringLiteral("/usr/sbin/blkid");
        // Both folders hold a blkid, and the one on PATH must be chosen; /usr/sbin is a fallback.
        QTest::newRow("PATH wins over sbin")
            << own + QStringLiteral(":/usr/bin") << QStringLiteral("blkid") << own + QStringLiteral("/blkid");
        QTest::newRow("not executable is skipped") << own << QStringLiteral("vellora-plain-file") << QString();
        QTest::newRow("nowhere") << QStringLiteral("/usr/bin:/bin") << QStringLiteral("vellora-no-such-tool")
                                 << QString();
        // A name with a slash comes back unchecked, even though nothing exists at this path.
        QTest::newRow("path given as is")
            << QString() << QStringLiteral("/nonexistent/blkid") << QStringLiteral("/nonexistent/blkid");
        QTest::newRow("relative path given as is")
            << QString() << QStringLiteral("./blkid") << QStringLiteral("./blkid");
        QTest::newRow("empty name") << QStringLiteral("/usr/bin") << QString() << QString();
    }

    void finds_programs()
    {
        QFETCH(QString, path_variable);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Held in a named variable so that it lives until find_program has returned.
        const EnvOverride path("PATH", path_variable.toLocal8Bit());
        QCOMPARE(find_program(name), expected);
    }
};

QTEST_GUILESS_MAIN(TestProgramLookup)
#include "tst_program_lookup.moc"
