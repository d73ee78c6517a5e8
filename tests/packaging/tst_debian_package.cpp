// The Debian package, built from this build tree the way a release is.
#include "packaging_support.h"
#include "support/fake_tools.h"
#include "window/app_identity.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellora;
using namespace vellora::test;

namespace {

// Package names of a Depends-style field: "libc6 (>= 2.34), a | b" -> libc6, a, b.
QStringList package_names(const QString &field)
{
    // Commas separate requirements and bars separate alternatives. Both are split alike, so a
    // package counts as named even when it is one choice of several.
    static const QRegularExpression separators(QStringLiteral("[,|]"));
    QStringList names;
    // "libqt6core6:amd64 (>= 6.4)" is cut at the first space to "libqt6core6:amd64", then at the
    // colon to "libqt6core6".
    for (const QString &item : field.split(separators, Qt::SkipEmptyParts))
        names << item.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
    return names;
}

} // namespace

// QtTest runs initTestCase() once before the other slots and skips them if it fails, so they may
// rely on a built and unpacked package. Some query the .deb itself, the others look at the
// unpacked tree. Both lie in the temporary directory, which is removed with this object.
class TestDebianPackage : public QObject {
    Q_OBJECT

    QTemporaryDir work;
    // Full path of the built package, empty until initTestCase() has worked out its name.
    QString deb;
    QString root; // the package's files, unpacked

    // Asks dpkg-deb for one control field and trims the newline after it. A missing field or a
    // failed run gives an empty string, which the tests then report as a wrong value.
    QString control_field(const QString &name) const
    {
        return QString::fromUtf8(run_tool("dpkg-deb", {"-f", deb, name}).out).trimmed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        // The architecture is part of the package's file name, so it is asked for before the name
        // can be put together.
        const ToolRun arch = run_tool("dpkg", {"--print-architecture"});
        QVERIFY2(arch.exit_code == 0, arch.err.constData());

        // Packing may take longer than run_tool's usual 120 s, so it gets 280 s. That is still
        // below QtTest's default limit of five minutes per function, so a hanging cpack is killed
        // and reported with its output. -B puts the package into the temporary directory.
        const ToolRun cpack =
            run_tool(CPACK_COMMAND, {"-G", "DEB", "--config", CPACK_CONFIG, "-B", work.path()}, 280000);
        QVERIFY2(cpack.exit_code == 0, (cpack.out + cpack.err).constData());

        // For version 1.2.3 on amd64 this gives vellora_1.2.3_amd64.deb. The trim removes the
        // newline that dpkg prints, which would otherwise end up in the name.
        deb = work.filePath(QStringLiteral("vellora_%1_%2.deb")
                                .arg(QLatin1String(PACKAGE_VERSION), QString::fromUtf8(arch.out.trimmed())));
        QVERIFY2(QFile::exists(deb), qPrintable(deb + " missing; cpack said:\n" + cpack.out));

        root = work.filePath("root");
        // -x only unpacks the files: nothing is installed, no maintainer script runs and no root
        // rights are needed.
        const ToolRun unpack = run_tool("dpkg-deb", {"-x", deb, root});
        QVERIFY2(unpack.exit_code == 0, unpack.err.constData());
    }

    void control_names_dependencies_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("package");
        // Found in the binary by dpkg-shlibdeps.
        QTest::newRow("C library") << "Depends"
                                   << "libc6";
        QTest::newRow("Qt widgets") << "Depends"
                                    << "libqt6widgets6";
        QTest::newRow("Qt core") << "Depends"
                                 << "libqt6core6";
        QTest::newRow("Qt SQL") << "Depends"
                                << "libqt6sql6";
        // Found in the Drive History module, which alone links Qt Charts.
        QTest::newRow("Qt Charts") << "Depends"
                                   << "libqt6charts6";
        // Run as child processes or loaded at run time, so named by hand.
        QTest::newRow("df, findmnt, lsblk, blkid") << "Depends"
                                                   << "util-linux";
        QTest::newRow("smartctl") << "Depends"
                                  << "smartmontools";
        QTest::newRow("udisksctl") << "Depends"
                                   << "udisks2";
        QTest::newRow("sudo") << "Depends"
                              << "sudo";
        QTest::newRow("X11 platform plugin") << "Depends"
                                             << "qt6-qpa-plugins";
        QTest::newRow("SQLite driver of the drive history") << "Depends"
                                                            << "libqt6sql6-sqlite";
        // Recommends is for packages the program can be installed without; the rows above are hard
        // requirements.
        QTest::newRow("Wayland platform plugin") << "Recommends"
                                                 << "qt6-wayland";
        QTest::newRow("verdict symbols") << "Recommends"
                                         << "fonts-noto-color-emoji";
        QTest::newRow("NVMe self-tests under smartctl 7.3") << "Recommends"
                                                            << "nvme-cli";
    }

    void control_names_dependencies()
    {
        QFETCH(QString, field);
        QFETCH(QString, package);
        const QString value = control_field(field);
        // The list is searched for whole names, so "libqt6sql6-sqlite" does not satisfy the row
        // for "libqt6sql6".
        QVERIFY2(package_names(value).contains(package), qPrintable(field + ": " + value));
    }

    void control_describes_the_package()
    {
        QCOMPARE(control_field("Package"), QStringLiteral("vellora"));
        QCOMPARE(control_field("Version"), QStringLiteral(PACKAGE_VERSION));
        QVERIFY(!control_field("Maintainer").isEmpty());
        QVERIFY(control_field("Description").contains("SMART"));
    }

    void file_list_holds_the_application_data()
    {
        QTest::addColumn<QString>("path");
        const QString id = QLatin1String(APP_ID);
        // Paths begin with "./" because dpkg-deb lists them that way.
        QTest::newRow("executable") << "./usr/bin/vellora";
        QTest::newRow("desktop entry") << "./usr/share/applications/" + id + ".desktop";
        QTest::newRow("metainfo") << "./usr/share/metainfo/" + id + ".metainfo.xml";
        QTest::newRow("scalable icon") << "./usr/share/icons/hicolor/scalable/apps/" + id + ".svg";
        QTest::newRow("48 px icon") << "./usr/share/icons/hicolor/48x48/apps/" + id + ".png";
        QTest::newRow("check service") << "./usr/lib/systemd/system/vellora-check.service";
        QTest::newRow("check timer") << "./usr/lib/systemd/system/vellora-check.timer";
        QTest::newRow("manual page") << "./usr/share/man/man1/vellora.1";
    }

    void file_list_holds_the_application()
    {
        QFETCH(QString, path);
        const ToolRun list = run_tool("dpkg-deb", {"-c", deb});
        QVERIFY2(list.exit_code == 0, list.err.constData());
        // "-rwxr-xr-x root/root 12345 2024-01-01 00:00 ./usr/bin/vellora"
        const QStringList lines = QString::fromUtf8(list.out).split(QLatin1Char('\n'));
        // The space before the path ties the match to the start of the listed name, so a longer
        // path with the same ending does not count.
        const auto entry = std::find_if(lines.begin(), lines.end(),
                                        [&](const QString &line) { return line.endsWith(QLatin1Char(' ') + path); });
        QVERIFY2(entry != lines.end(), qPrintable(path + " not in\n" + list.out));
        // The first character is the file type: "-" is a regular file, "d" a directory and "l" a
        // link. A link's line ends with its target, so it could match the search above and is
        // turned away here.
        QVERIFY2(entry->startsWith(QLatin1Char('-')), qPrintable(*entry));
        if (path.contains("/bin/"))
            QVERIFY2(entry->startsWith("-rwxr-xr-x"), qPrintable(*entry));
    }

    void launcher_names_installed_files()
    {
        const QHash<QString, QString> entry =
            desktop_entry_keys(root + "/usr/share/applications/" + QLatin1String(APP_ID) + ".desktop");
        // Exec may carry arguments after the program; only the first word is the command.
        const QString program = entry.value("Exec").section(QLatin1Char(' '), 0, 0);
        // A bare name is looked up through PATH, so the next check expects it in the package's
        // /usr/bin.
        QVERIFY2(!program.contains(QLatin1Char('/')), qPrintable(program));
        const QFileInfo binary(root + "/usr/bin/" + program);
        QVERIFY2(binary.isFile() && binary.isExecutable(), qPrintable(binary.filePath()));
        // Icon holds a theme name without directory or extension, so both are added to find the
        // file.
        QVERIFY(QFile::exists(root + "/usr/share/icons/hicolor/scalable/apps/" + entry.value("Icon") + ".svg"));
    }

    void installed_tree_validates()
    {
        // Checks the metainfo against the desktop entry and icons as installed.
        const ToolRun run = run_tool("appstreamcli", {"validate-tree", "--no-net", root});
        QVERIFY2(run.exit_code == 0, (run.out + run.err).constData());
    }

    void binary_has_no_library_search_path()
    {
        // Debian packages take their libraries from the system paths; a
        // RUNPATH such as $ORIGIN would let files beside the binary win.
        const ToolRun dynamic = run_tool("readelf", {"-d", root + "/usr/bin/vellora"});
        QVERIFY2(dynamic.exit_code == 0, dynamic.err.constData());
        // Both words are needed, as "RUNPATH" does not contain "RPATH".
        QVERIFY2(!dynamic.out.contains("RPATH") && !dynamic.out.contains("RUNPATH"), dynamic.out.constData());
    }

    void history_module_lies_where_the_program_looks()
    {
        // The constant is a path relative to the program's directory. cleanPath() resolves the
        // ".." parts, for example /usr/bin/../lib/x to /usr/lib/x; without that, the startsWith()
        // check below would see /usr/bin.
        const QString module = QDir::cleanPath(root + "/usr/bin/" + QLatin1String(HISTORY_MODULE_FROM_BIN));
        QVERIFY2(QFileInfo(module).isFile(), qPrintable(module));
        QVERIFY2(module.startsWith(root + "/usr/lib"), qPrintable(module));
        // -W stops readelf from shortening long symbol names; the one looked for below has 29
        // characters. --dyn-syms adds the dynamic symbol table to the listing.
        const ToolRun dynamic = run_tool("readelf", {"-W", "-d", "--dyn-syms", module});
        QVERIFY2(dynamic.exit_code == 0, dynamic.err.constData());
        QVERIFY2(dynamic.out.contains("libQt6Charts"), dynamic.out.constData());
        QVERIFY2(dynamic.out.contains("vellora_create_history_window"), dynamic.out.constData());
        QVERIFY2(!dynamic.out.contains("RPATH") && !dynamic.out.contains("RUNPATH"), dynamic.out.constData());
    }

    void binary_leaves_charts_to_the_module()
    {
        const ToolRun dynamic = run_tool("readelf", {"-d", root + "/usr/bin/vellora"});
        QVERIFY2(dynamic.exit_code == 0, dynamic.err.constData());
        // The dynamic section names only the libraries the program links directly. The second
        // pattern also matches libQt6OpenGLWidgets.
        QVERIFY2(!dynamic.out.contains("libQt6Charts") && !dynamic.out.contains("libQt6OpenGL"),
                 dynamic.out.constData());
    }

    void installed_binary_starts()
    {
        // The window lists the volumes from df while it is built: the fake df
        // being called shows the packaged program got that far on its own.
        FakeTools fakes;
        // Only the header line is answered, so the program sees no volumes, whatever is mounted on
        // the test machine.
        fakes.answer("df", "Filesystem Type Size Used Avail Use% Mounted on\n");
        QProcess program;
        // The program's own messages go straight to the test log, where they help to explain a
        // failed start.
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(root + "/usr/bin/vellora", {});
        QVERIFY(program.waitForStarted());
        // Waiting for either event ends the wait at once if the program dies early, not after 60
        // s. The next check tells the two cases apart.
        QTRY_VERIFY_WITH_TIMEOUT(fakes.call_count("df") >= 1 || program.state() == QProcess::NotRunning, 60000);
        QVERIFY2(program.state() == QProcess::Running,
                 qPrintable(QStringLiteral("exited with %1").arg(program.exitCode())));
        // Still running its event loop a moment later: no crash after start-up.
        QVERIFY2(!program.waitForFinished(1000), qPrintable(QStringLiteral("exited with %1").arg(program.exitCode())));
        // The program would run on by itself. Waiting after the kill makes sure it is gone before
        // the fake tools and the unpacked tree are removed.
        program.kill();
        program.waitForFinished();
    }
};

QTEST_MAIN(TestDebianPackage)
#include "tst_debian_package.moc"
