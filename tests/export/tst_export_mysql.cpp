#include "AppTestMain.h"
#include "ModalDriver.h"
#include "TestMySql.h"
#include "TestSupport.h"
#include "Window1.h"
#include "wMySQL.h"

#include <QDir>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

using Mapping = QMap<int, QString>;

namespace {

const char calendar[] = "BEGIN:VCALENDAR\r\n"
                        "BEGIN:VEVENT\r\nDTSTART:20240515T143000\r\nDTEND:20240515T160000\r\n"
                        "SUMMARY:Meeting\r\nDESCRIPTION:Room 4\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nDTSTART:20240516T090000\r\n"
                        "SUMMARY:Call\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n";

const QString successful = QStringLiteral("Export to MySQL successful!");

Window1 *window()
{
    return Window1::instance();
}

} // namespace

// The main window's "Export to MySQL" button with the application object.
class TestExportMySql : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void button_data();
    void button();
    void checkThatPassesOpensTheWindow();

private:
    QString m_calendar;
};

void TestExportMySql::initTestCase()
{
    m_calendar = QDir::home().filePath(QStringLiteral("work.ics"));
    TestSupport::writeFile(m_calendar, calendar);
    app().decSep = QStringLiteral(",");
    window();
}

void TestExportMySql::button_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("server"); // "test", "silent" or "" (empty settings)
    QTest::addColumn<QString>("table");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<Mapping>("entries");
    QTest::addColumn<QString>("message"); // its beginning; empty: no message
    QTest::addColumn<QStringList>("titles");

    const Mapping title{{Summary, "1:title (text)"}};
    const Mapping project{{Summary, "1:title (text)"},
                          {MatchExtraField1, "2:project (int(11)):Project:select id, text from p"}};
    QTest::newRow("no rows, nothing set")
        << false << ""
        << "t" << QList<int>{} << title << "No data to export..." << QStringList{};
    QTest::newRow("first extra field at its start value: export at once")
        << true << "test"
        << "t" << QList<int>{} << title << successful << QStringList{"Meeting", "Call"};
    QTest::newRow("first extra field typed but empty: export at once")
        << true << "test"
        << "t" << QList<int>{}
        << Mapping{{Summary, "1:title (text)"}, {MatchExtraField1, "-1::Project:x"}} << successful
        << QStringList{"Meeting", "Call"};
    QTest::newRow("export at once with empty settings")
        << true << ""
        << "" << QList<int>{} << title
        << "Export to MySQL error (1): The port of the MySQL server must be a number from 1 to "
           "65535; it reads as 0."
        << QStringList{};
    QTest::newRow("mapped but hidden column: no connection")
        << true << "silent"
        << "t" << QList<int>{Description}
        << Mapping{{Summary, "1:title (text)"}, {Description, "2:notes (text)"}}
        << "Export to MySQL error (0): not all columns for export are selected in the data "
           "window."
        << QStringList{};
    QTest::newRow("first extra field with a column, empty settings: the check's prompt")
        << true << ""
        << "t" << QList<int>{} << project << "Please enter a server IP or domain name."
        << QStringList{};
    QTest::newRow("first extra field with a column, missing table: the server's message")
        << true << "test"
        << "missing" << QList<int>{} << project << "Table '" << QStringList{};
}

void TestExportMySql::button()
{
    QFETCH(bool, listed);
    QFETCH(QString, server);
    QFETCH(QString, table);
    QFETCH(QList<int>, hidden);
    QFETCH(Mapping, entries);
    QFETCH(QString, message);
    QFETCH(QStringList, titles);
    if (server == u"test") {
        SKIP_WITHOUT_MYSQL();
    }

    AppContext &state = app();
    std::optional<TestDatabase> db;
    QTcpServer silent;
    if (server == u"test") {
        db.emplace();
        QVERIFY(db->createTable("t", "id INT AUTO_INCREMENT PRIMARY KEY, title TEXT, notes TEXT"));
        state.setMySql(db->settings(table));
    } else if (server == u"silent") {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        state.setMySql(
            {"127.0.0.1", QString::number(silent.serverPort()), "user", "secret", "db", table});
    } else {
        state.setMySql({});
    }
    state.MySQLmatch.clear();
    applyMatchStartValues(state.MySQLmatch);
    for (auto it = entries.begin(); it != entries.end(); ++it)
        state.MySQLmatch[it.key()] = it.value();
    state.colStatus = QList<qint64>(EventColumnCount, 1);
    for (int column : hidden)
        state.colStatus[column] = 0;
    state.file = listed ? m_calendar : QString();
    state.dateFrom = Date(2024, 5, 1);
    state.dateTo = Date(2024, 5, 31, 23, 59, 59);
    state.ProcessFile();
    QCOMPARE(window()->Listbox1()->model()->rowCount(), listed ? 2 : 0);

    ModalDriver driver;
    driver.run([] { window()->btnExportMySQL()->click(); });
    QCOMPARE(driver.messages.size(), message.isEmpty() ? 0 : 1);
    QVERIFY2(driver.messages.value(0).startsWith(message), qPrintable(driver.messages.value(0)));
    QVERIFY(!QGuiApplication::overrideCursor());
    if (db)
        QCOMPARE(db->texts("t", {"title"}, "id"), QList<QStringList>(titles.begin(), titles.end()));
    if (silent.isListening())
        QVERIFY(!silent.waitForNewConnection(0));
}

void TestExportMySql::checkThatPassesOpensTheWindow()
{
    SKIP_WITHOUT_MYSQL();
    AppContext &state = app();
    TestDatabase db;
    QVERIFY(db.createTable("t", "id INT PRIMARY KEY, title TEXT, project INT UNSIGNED"));
    state.setMySql(db.settings("t"));
    state.MySQLmatch.clear();
    applyMatchStartValues(state.MySQLmatch);
    state.MySQLmatch[MatchExtraField1] = QStringLiteral("2:project (int(10) unsigned):P:x");
    state.MySQLtable = QStringList{"old (int(11))"};
    state.colStatus = QList<qint64>(EventColumnCount, 1);
    state.file = m_calendar;
    state.ProcessFile();

    // The export window opens; cancelled, it exports nothing.
    ModalDriver driver;
    int exportWindows = 0;
    driver.answerOther = [&](QWidget *modal) {
        QVERIFY(qobject_cast<wMySQL *>(modal));
        ++exportWindows;
        static_cast<wMySQL *>(modal)->btnPrefCancel()->click();
    };
    driver.run([] { window()->btnExportMySQL()->click(); });
    QCOMPARE(exportWindows, 1);
    QCOMPARE(driver.messages, QStringList());
    QCOMPARE(state.MySQLtable, (QStringList{"title (text)", "project (int(10) unsigned)"}));
    QCOMPARE(db.texts("t", {"title"}, "id"), QList<QStringList>());
}

ORVANEL_APP_TEST_MAIN(TestExportMySql)
#include "tst_export_mysql.moc"
