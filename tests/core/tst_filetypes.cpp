#include "FileTypes.h"

#include <QTest>

// The calendar file type and the files that a drop may bring.
class TestFileTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registration();
    void filesOfTypes_data();
    void filesOfTypes();
};

void TestFileTypes::registration()
{
    QVERIFY(!FileTypes::ApplicationText());
    QCOMPARE(FileTypes::All(), QString());

    FileTypes::_Initialize();
    const FileType *type = FileTypes::ApplicationText();
    QVERIFY(type);
    QCOMPARE(type->Name, QStringLiteral("application/text"));
    QCOMPARE(type->Extensions, QStringLiteral(".ics"));
    QCOMPARE(type->MacType, QStringLiteral("TEXT"));
    QVERIFY(type->MacCreator.isEmpty());
    QVERIFY(type->MimeType.isEmpty());
    QVERIFY(type->Imported);
    QVERIFY(type->ConformsTo.isEmpty());
    QCOMPARE(FileTypes::All(), QStringLiteral("application/text"));
}

void TestFileTypes::filesOfTypes_data()
{
    QTest::addColumn<QString>("types");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QStringList>("files");

    const QString all = QStringLiteral("application/text");
    const auto local = [](const char *path) {
        return QUrl::fromLocalFile(QString::fromUtf8(path));
    };
    QTest::newRow("one calendar") << all << QList<QUrl>{local("/tmp/a/work.ics")}
                                  << QStringList{QStringLiteral("/tmp/a/work.ics")};
    QTest::newRow("capital extension") << all << QList<QUrl>{local("/tmp/HOME.ICS")}
                                       << QStringList{QStringLiteral("/tmp/HOME.ICS")};
    QTest::newRow("two calendars in order")
        << all << QList<QUrl>{local("/tmp/b.ics"), local("/tmp/a.ics")}
        << QStringList{QStringLiteral("/tmp/b.ics"), QStringLiteral("/tmp/a.ics")};
    QTest::newRow("other files left out")
        << all << QList<QUrl>{local("/tmp/notes.txt"), local("/tmp/x.ics.bak"), local("/tmp/c.ics")}
        << QStringList{QStringLiteral("/tmp/c.ics")};
    QTest::newRow("no file") << all
                             << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.ics"))}
                             << QStringList();
    QTest::newRow("type not accepted")
        << QStringLiteral("application/other") << QList<QUrl>{local("/tmp/a.ics")} << QStringList();
    QTest::newRow("nothing accepted")
        << QString() << QList<QUrl>{local("/tmp/a.ics")} << QStringList();
}

void TestFileTypes::filesOfTypes()
{
    QFETCH(QString, types);
    QFETCH(QList<QUrl>, urls);
    QFETCH(QStringList, files);
    if (!FileTypes::ApplicationText())
        FileTypes::_Initialize();
    QCOMPARE(FileTypes::filesOfTypes(types, urls), files);
}

QTEST_GUILESS_MAIN(TestFileTypes)
#include "tst_filetypes.moc"
