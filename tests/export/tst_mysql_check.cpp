#include "MySqlCheck.h"
#include "MySqlConnection.h"
#include "MySqlIdentifier.h"
#include "MySqlStatement.h"
#include "TestMySql.h"

#include <QTcpServer>
#include <QTest>

Q_DECLARE_METATYPE(MySqlTimeouts)
Q_DECLARE_METATYPE(MySqlFaultProxy::Fault)

namespace {

const QString portPrompt = QStringLiteral("Please enter the port number of the MySQL server.");

} // namespace

class TestMySqlCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void quoting_data();
    void quoting();

    void prompts_data();
    void prompts();
    void portOutsideRangeIsNeverTried_data();
    void portOutsideRangeIsNeverTried();
    void portsInRangeAreTried_data();
    void portsInRangeAreTried();
    void timeouts();
    void sessionLockWaits_data();
    void sessionLockWaits();

    void connectionFailures_data();
    void connectionFailures();
    void silentServer();

    void tables_data();
    void tables();
    void tableNameIsOneIdentifier();
    void hostileDatabaseName();
    void failedCheckKeepsColumns();
    void columnReadLost_data();
    void columnReadLost();
    void probeOnly();
};

void TestMySqlCheck::cleanup()
{
    // Every step removed its connection, on failure paths too.
    QCOMPARE(TestMySql::stepConnections(), QStringList());
}

void TestMySqlCheck::quoting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "events"
                           << "`events`";
    QTest::newRow("empty") << ""
                           << "``";
    QTest::newRow("inner back-tick") << "a`b"
                                     << "`a``b`";
    QTest::newRow("only back-ticks") << "``"
                                     << "``````";
    QTest::newRow("an attempt to end the name") << "t` (x) VALUES (1); DROP TABLE t; --"
                                                << "`t`` (x) VALUES (1); DROP TABLE t; --`";
    QTest::newRow("database.table is one name") << "db.t"
                                                << "`db.t`";
    QTest::newRow("blank, hyphen, quotes, colon") << "my t-1 'x' \"y\" :z"
                                                  << "`my t-1 'x' \"y\" :z`";
}

void TestMySqlCheck::quoting()
{
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QCOMPARE(quotedIdentifier(name), quoted);
}

void TestMySqlCheck::prompts_data()
{
    QTest::addColumn<MySqlSettings>("settings");
    QTest::addColumn<QString>("prompt");

    // An address where nothing may be tried: a prompt never connects.
    const MySqlSettings full{"192.0.2.1", "3306", "user", "secret", "db", "t"};
    const auto with = [&](auto member, const QString &value) {
        MySqlSettings settings = full;
        settings.*member = value;
        return settings;
    };
    QTest::newRow("all empty") << MySqlSettings{} << "Please enter a server IP or domain name.";
    QTest::newRow("server empty") << with(&MySqlSettings::server, "")
                                  << "Please enter a server IP or domain name.";
    for (const char *port : {"", "abc", "0", "-1", "70000", "65536", "0.9"})
        QTest::addRow("port \"%s\"", port) << with(&MySqlSettings::port, port) << portPrompt;
    QTest::newRow("user empty") << with(&MySqlSettings::user, "") << "Please enter a username.";
    QTest::newRow("password empty")
        << with(&MySqlSettings::password, "") << "Please enter the user's password.";
    QTest::newRow("database empty")
        << with(&MySqlSettings::database, "") << "Please enter the name of an existing database.";
    QTest::newRow("table empty") << with(&MySqlSettings::table, "")
                                 << "Please enter the name of an existing table.";
    QTest::newRow("only the first missing one counts")
        << MySqlSettings{"host", "abc", "", "", "", ""} << portPrompt;
    // Each prompt before those of the settings after it.
    const QList<std::pair<QString MySqlSettings::*, QString>> order = {
        {&MySqlSettings::server, "Please enter a server IP or domain name."},
        {&MySqlSettings::port, portPrompt},
        {&MySqlSettings::user, "Please enter a username."},
        {&MySqlSettings::password, "Please enter the user's password."},
        {&MySqlSettings::database, "Please enter the name of an existing database."},
        {&MySqlSettings::table, "Please enter the name of an existing table."}};
    for (qsizetype first = 1; first < order.size(); ++first) {
        MySqlSettings settings = full;
        for (qsizetype later = first; later < order.size(); ++later)
            settings.*order[later].first = QString();
        QTest::addRow("setting %d and all after it empty", int(first + 1))
            << settings << order[first].second;
    }
}

void TestMySqlCheck::prompts()
{
    QFETCH(MySqlSettings, settings);
    QFETCH(QString, prompt);

    QStringList columns{"kept (int(11))"};
    QCOMPARE(checkMySql(settings, true, columns), prompt);
    QCOMPARE(columns, QStringList{"kept (int(11))"});
}

void TestMySqlCheck::portOutsideRangeIsNeverTried_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("readsAs");
    QTest::newRow("abc") << "abc"
                         << "0";
    QTest::newRow("0") << "0"
                       << "0";
    QTest::newRow("-1") << "-1"
                        << "-1";
    QTest::newRow("70000") << "70000"
                           << "70000";
    QTest::newRow("65536, one past the last") << "65536"
                                              << "65536";
}

void TestMySqlCheck::portOutsideRangeIsNeverTried()
{
    QFETCH(QString, port);
    QFETCH(QString, readsAs);

    // The driver would take 0 or -1 for its default port and reach a server
    // that the user did not name.
    MySqlConnection connection({"127.0.0.1", port, "user", "secret", "db", "t"});
    QVERIFY(!connection.isOpen());
    QCOMPARE(connection.errorText(), QStringLiteral("The port of the MySQL server must be a "
                                                    "number from 1 to 65535; it reads as %1.")
                                         .arg(readsAs));
}

void TestMySqlCheck::portsInRangeAreTried_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("the last port") << "65535";
    QTest::newRow("the first port") << "1";
}

void TestMySqlCheck::portsInRangeAreTried()
{
    QFETCH(QString, port);
    const MySqlSettings settings{"127.0.0.1", port, "user", "secret", "db", "t"};
    // Nothing listens there: the client's own message, not a prompt.
    const QString refused = QStringLiteral("Can't connect to server on '127.0.0.1'");
    MySqlConnection connection(settings);
    QVERIFY2(connection.errorText().startsWith(refused), qPrintable(connection.errorText()));
    QStringList columns;
    const QString result = checkMySql(settings, true, columns);
    QVERIFY2(result.startsWith(refused), qPrintable(result));
}

void TestMySqlCheck::timeouts()
{
    // The program's bounds; the tests shorten them.
    const MySqlTimeouts program;
    QCOMPARE(program.connect, 10);
    QCOMPARE(program.lockWait, 10);
    QCOMPARE(program.readWrite, 30);
    MySqlConnection connection({"192.0.2.1", "0", "user", "secret", "db", "t"});
    MySqlConnection configured({"127.0.0.1", TestMySql::closedPort(), "user", "secret", "db", "t"});
    QCOMPARE(configured.database().connectOptions(),
             QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10;MYSQL_OPT_READ_TIMEOUT=30;"
                            "MYSQL_OPT_WRITE_TIMEOUT=30"));
    QVERIFY(configured.database().connectionName() != connection.database().connectionName());
}

void TestMySqlCheck::sessionLockWaits_data()
{
    QTest::addColumn<MySqlTimeouts>("timeouts");
    QTest::addColumn<QStringList>("session");
    QTest::newRow("the program's") << MySqlTimeouts{} << QStringList{"10", "10"};
    QTest::newRow("shortened") << MySqlTimeouts{.lockWait = 2} << QStringList{"2", "2"};
}

void TestMySqlCheck::sessionLockWaits()
{
    SKIP_WITHOUT_MYSQL();
    QFETCH(MySqlTimeouts, timeouts);
    TestDatabase db;
    MySqlConnection connection(db.settings("t"), timeouts);
    QVERIFY2(connection.isOpen(), qPrintable(connection.errorText()));
    MySqlStatement read(connection);
    QVERIFY(read.prepare("SELECT @@session.lock_wait_timeout, @@session.innodb_lock_wait_timeout"));
    QVERIFY(read.execute());
    QVERIFY(read.next());
    QTEST((QStringList{read.text(0), read.text(1)}), "session");
}

void TestMySqlCheck::connectionFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message"); // a part of the server's or client's message
    QTest::newRow("wrong password") << "password"
                                    << "Access denied";
    QTest::newRow("closed port") << "port"
                                 << "Can't connect";
    QTest::newRow("database that does not exist") << "database"
                                                  << "Unknown database";
    QTest::newRow("host that does not resolve") << "host"
                                                << "Unknown server host";
}

void TestMySqlCheck::connectionFailures()
{
    SKIP_WITHOUT_MYSQL();
    QFETCH(QString, situation);
    QFETCH(QString, message);

    TestDatabase db;
    QVERIFY(db.createTable("t", "a INT"));
    MySqlSettings settings = db.settings("t");
    if (situation == u"password")
        settings.password += u'x';
    else if (situation == u"port")
        settings.port = TestMySql::closedPort();
    else if (situation == u"database")
        settings.database += QStringLiteral("_missing");
    else
        settings.server = QStringLiteral("no-such-host.invalid");

    QStringList columns{"kept (int(11))"};
    const QString result = checkMySql(settings, true, columns);
    QVERIFY2(result.contains(message), qPrintable(result));
    QCOMPARE(columns, QStringList{"kept (int(11))"});
}

void TestMySqlCheck::silentServer()
{
    // Takes connections and never sends the server's greeting.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const MySqlSettings settings{
        "127.0.0.1", QString::number(silent.serverPort()), "user", "secret", "db", "t"};
    QStringList columns{"kept (int(11))"};
    const QString result = checkMySql(settings, true, columns, {.connect = 1});
    QVERIFY2(result.contains(QStringLiteral("Lost connection")), qPrintable(result));
    QCOMPARE(columns, QStringList{"kept (int(11))"});
}

void TestMySqlCheck::tables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("setup"); // statements; the table name is %1, quoted
    QTest::addColumn<QString>("result");    // a part of it; empty: success
    QTest::addColumn<QStringList>("columns");

    const QStringList kept{"kept (int(11))"};
    QTest::newRow("missing table") << "nothing" << QStringList{} << "doesn't exist" << kept;
    QTest::newRow("only a primary key")
        << "t" << QStringList{"CREATE TABLE %1 (id INT PRIMARY KEY)"} << "" << QStringList{};
    QTest::newRow("composite primary key")
        << "t"
        << QStringList{"CREATE TABLE %1 (a INT, note VARCHAR(80), b INT, PRIMARY KEY (b, a))"} << ""
        << QStringList{"note (varchar(80))"};
    QTest::newRow("unsigned int and decimal")
        << "t"
        << QStringList{"CREATE TABLE %1 (id INT AUTO_INCREMENT PRIMARY KEY, "
                       "amount INT(10) UNSIGNED, hours DECIMAL(10,2), start DATETIME)"}
        << ""
        << QStringList{"amount (int(10) unsigned)", "hours (decimal(10,2))", "start (datetime)"};
    QTest::newRow("ordinal order, not creation order")
        << "t"
        << QStringList{"CREATE TABLE %1 (b INT, c INT)", "ALTER TABLE %1 ADD a INT FIRST",
                       "ALTER TABLE %1 ADD bb INT AFTER b"}
        << "" << QStringList{"a (int(11))", "b (int(11))", "bb (int(11))", "c (int(11))"};
    QTest::newRow("unique keys stay")
        << "t"
        << QStringList{"CREATE TABLE %1 (id INT PRIMARY KEY, code INT UNIQUE, k INT, "
                       "KEY (k))"}
        << "" << QStringList{"code (int(11))", "k (int(11))"};
    // Names hold three-byte characters at most: the server refuses emoji in them.
    QTest::newRow("hostile table and column names")
        << "my table-x`y.z 'q' \"d\" ?:n ü 日"
        << QStringList{"CREATE TABLE %1 (`c``ol` VARCHAR(10), `a:b` INT, `?` INT, "
                       "`x'); DROP TABLE t; --` INT, `日 day` DATE)"}
        << ""
        << QStringList{"c`ol (varchar(10))", "a:b (int(11))", "? (int(11))",
                       "x'); DROP TABLE t; -- (int(11))", "日 day (date)"};
    QTest::newRow("a name that ends the identifier early")
        << "t` WHERE 1=0 UNION SELECT 1; --" << QStringList{} << "doesn't exist" << kept;
}

void TestMySqlCheck::tables()
{
    SKIP_WITHOUT_MYSQL();
    QFETCH(QString, table);
    QFETCH(QStringList, setup);
    QFETCH(QString, result);
    QFETCH(QStringList, columns);

    TestDatabase db;
    QVERIFY(db.createTable("other", "a INT"));
    for (const QString &statement : setup)
        QVERIFY(db.exec(statement.arg(quotedIdentifier(table))));

    QStringList read{"kept (int(11))"};
    const QString message = checkMySql(db.settings(table), true, read);
    if (result.isEmpty())
        QCOMPARE(message, QString());
    else
        QVERIFY2(message.contains(result), qPrintable(message));
    QCOMPARE(read, columns);
}

void TestMySqlCheck::tableNameIsOneIdentifier()
{
    SKIP_WITHOUT_MYSQL();
    TestDatabase db;
    TestDatabase other;
    QVERIFY(other.createTable("t", "elsewhere INT"));
    QVERIFY(db.createTable(other.name() + QStringLiteral(".t"), "here INT"));

    // "other.t" names the table of that name in the configured database.
    QStringList read;
    QCOMPARE(checkMySql(db.settings(other.name() + QStringLiteral(".t")), true, read), QString());
    QCOMPARE(read, QStringList{"here (int(11))"});

    TestDatabase empty;
    const QString message =
        checkMySql(empty.settings(other.name() + QStringLiteral(".t")), true, read);
    QVERIFY2(message.contains(QStringLiteral("doesn't exist")), qPrintable(message));
    QCOMPARE(read, QStringList{"here (int(11))"});
}

void TestMySqlCheck::hostileDatabaseName()
{
    SKIP_WITHOUT_MYSQL();
    // The database name goes to the connection and, bound, to the column read.
    TestDatabase db(QStringLiteral(" a`b 'c' \"d\" ?"));
    QVERIFY(db.createTable("t", "id INT PRIMARY KEY, note TEXT"));
    QStringList read;
    QCOMPARE(checkMySql(db.settings("t"), true, read), QString());
    QCOMPARE(read, QStringList{"note (text)"});
}

void TestMySqlCheck::failedCheckKeepsColumns()
{
    SKIP_WITHOUT_MYSQL();
    TestDatabase db;
    QVERIFY(db.createTable("a", "id INT PRIMARY KEY, title VARCHAR(80)"));
    QStringList read;
    QCOMPARE(checkMySql(db.settings("a"), true, read), QString());
    QCOMPARE(read, QStringList{"title (varchar(80))"});

    const QString message = checkMySql(db.settings("b"), true, read);
    QVERIFY2(message.contains(QStringLiteral("doesn't exist")), qPrintable(message));
    QCOMPARE(read, QStringList{"title (varchar(80))"});
}

void TestMySqlCheck::columnReadLost_data()
{
    QTest::addColumn<MySqlFaultProxy::Fault>("fault");
    QTest::newRow("its answer dropped") << MySqlFaultProxy::Fault::DropAnswer;
    QTest::newRow("never answered") << MySqlFaultProxy::Fault::Stall;
}

// The connection is lost while the columns are read, after the table was found.
void TestMySqlCheck::columnReadLost()
{
    SKIP_WITHOUT_MYSQL();
    QFETCH(MySqlFaultProxy::Fault, fault);
    TestDatabase db;
    const QString table = QStringLiteral("t`ab 'le' ?:n");
    QVERIFY(db.createTable(table, "id INT PRIMARY KEY, note TEXT, amount DECIMAL(8,2)"));
    // The column read is the only execution that carries the table's name.
    const MySqlFaultProxy proxy(db.settings(table), MySqlFaultProxy::executeWith(table.toUtf8()),
                                fault);
    QStringList columns{"kept (int(11))"};
    QCOMPARE(checkMySql(proxy.settings(), true, columns, {.readWrite = 5}),
             QStringLiteral("Error getting column names: Lost connection to server during query"));
    QVERIFY(proxy.struck());
    QCOMPARE(columns, QStringList{"kept (int(11))"});
}

void TestMySqlCheck::probeOnly()
{
    SKIP_WITHOUT_MYSQL();
    TestDatabase db;
    QVERIFY(db.createTable("t", "title VARCHAR(80)"));
    MySqlSettings settings = db.settings("t");
    // Cut toward zero: "<port>.9" is the port.
    settings.port += QStringLiteral(".9");
    QStringList read{"kept (int(11))"};
    QCOMPARE(checkMySql(settings, false, read), QString());
    QCOMPARE(read, QStringList{"kept (int(11))"});
}

QTEST_GUILESS_MAIN(TestMySqlCheck)
#include "tst_mysql_check.moc"
