// The launcher files as software centres and desktops read them.
#include "packaging_support.h"
#include "window/app_identity.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtTest>

using namespace vellora;
using namespace vellora::test;

namespace {

// These are the files in the packaging directory, not those of a built package. The suffix
// includes its dot, as in ".desktop".
QString packaged(const QString &suffix)
{
    return QStringLiteral(PACKAGING_DIR "/") + QLatin1String(APP_ID) + suffix;
}

// Text of the first element `name` (with attribute type=`type` when given).
QString xml_element(const QString &path, const QString &name, const QString &type = {})
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Elements are visited in document order at any depth, and the first match wins. atEnd() is
    // also true after a parse error, so a malformed file ends the loop and gives an empty string,
    // as a missing element does.
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name
            && (type.isEmpty() || xml.attributes().value(QLatin1String("type")) == type))
            return xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    return {};
}

} // namespace

class TestDesktopFiles : public QObject {
    Q_OBJECT

private slots:
    void validators_accept_the_files_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{packaged(".desktop")};
        QTest::newRow("metainfo") << "appstreamcli" << QStringList{"validate", "--no-net", packaged(".metainfo.xml")};
    }

    void validators_accept_the_files()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        const ToolRun run = run_tool(program, args);
        // A tool that could not start or was killed at the limit is reported apart from one that
        // ran and rejected the file.
        QVERIFY2(run.finished, qPrintable(program + " did not finish: " + run.err));
        QVERIFY2(run.exit_code == 0, (run.out + run.err).constData());
    }

    void desktop_entry_has_no_warnings()
    {
        // desktop-file-validate exits 0 on warnings and hints; a clean entry prints nothing.
        const ToolRun run = run_tool("desktop-file-validate", {packaged(".desktop")});
        QCOMPARE(QString::fromUtf8(run.out + run.err), QString());
    }

    void files_share_the_app_id()
    {
        const QString metainfo = packaged(".metainfo.xml");
        QCOMPARE(xml_element(metainfo, "id"), QLatin1String(APP_ID));
        // The launchable element names the desktop file with its extension, while the id and the
        // Icon key use the bare id.
        QCOMPARE(xml_element(metainfo, "launchable", "desktop-id"), QLatin1String(APP_ID) + ".desktop");
        QCOMPARE(desktop_entry_keys(packaged(".desktop")).value("Icon"), QLatin1String(APP_ID));
        QVERIFY(QFile::exists(packaged(".svg")));
    }

    void window_icon_has_every_rendered_size()
    {
        const QIcon icon = app_icon();
        QVERIFY(!icon.isNull());
        for (const int size : {16, 32, 48, 256})
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        // QIcon may return a smaller pixmap than asked for but does not scale one up, so an exact
        // 48 by 48 result shows that a large enough image was loaded.
        QCOMPARE(icon.pixmap(QSize(48, 48)).size(), QSize(48, 48));
    }
};

QTEST_MAIN(TestDesktopFiles)
#include "tst_desktop_files.moc"
