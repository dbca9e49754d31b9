#include "MatchEntry.h"
#include "MySqlCheck.h"
#include "MySqlExport.h"
#include "MySqlIdentifier.h"
#include "MySqlStatement.h"
#include "QueryTest.h"
#include "TestMySql.h"
#include "ValueList.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

Q_DECLARE_METATYPE(MySqlFaultProxy::Fault)

namespace {

// Lock waits shortened for the tests; the other bounds as the program has them.
const MySqlTimeouts quick{.lockWait = 1};
// A step that waits on a lock ends within this, the lock wait and generous slack.
constexpr qint64 lockBoundMs = 8000;

// Names that need quoting, and values that look like SQL.
const QString table = QStringLiteral("ev`t 'x' :n ?");
const QString column = QStringLiteral("ti`tle");

QString quoted(const QString &sql)
{
    return QString(sql).replace(QStringLiteral("%T"), quotedIdentifier(table));
}

// The list rows "1" to "n", with `failing` at row `at` (counted from 1).
QStringList numbered(int n, int at, const QString &failing)
{
    QStringList rows;
    for (int row = 1; row <= n; ++row)
        rows.append(row == at ? failing : QString::number(row));
    return rows;
}

} // namespace

// How the MySQL steps end when another session holds their table, or when a
// row fails part-way through an export: within their bounds, with the
// server's message, saying what stays in the table.
class TestMySqlFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void lockedTable_data();
    void lockedTable();
    void failureAtRow_data();
    void failureAtRow();
    void faultAtKnownStep_data();
    void faultAtKnownStep();

private:
    qint64 rowCount();
    // How many rows the table holds, and the least and greatest number that
    // their texts begin with.
    QList<qint64> keptRows();

    std::optional<TestDatabase> m_db;
};

void TestMySqlFailures::init()
{
    SKIP_WITHOUT_MYSQL();
    m_db.emplace(QStringLiteral("f`'"));
}

void TestMySqlFailures::cleanup()
{
    m_db.reset();
    QCOMPARE(TestMySql::stepConnections(), QStringList());
}

qint64 TestMySqlFailures::rowCount()
{
    return m_db->rows(quoted("SELECT COUNT(*) FROM %T")).value(0).value(0).toLongLong();
}

QList<qint64> TestMySqlFailures::keptRows()
{
    const QVariantList read = m_db->rows(quoted("SELECT COUNT(*), MIN(CAST(`ti``tle` AS "
                                                "UNSIGNED)), MAX(CAST(`ti``tle` AS UNSIGNED)) "
                                                "FROM %T"))
                                  .value(0);
    return {read.value(0).toLongLong(), read.value(1).toLongLong(), read.value(2).toLongLong()};
}

void TestMySqlFailures::lockedTable_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("result");

    const QString waited = QStringLiteral("Lock wait timeout exceeded; try restarting transaction");
    const QString exportWaited =
        QStringLiteral("Export to MySQL error (2): ") + waited +
        QStringLiteral(". The export stopped at row 1 of the list. No row was kept.");
    // A read lock keeps writers waiting, a write lock readers as well.
    QTest::newRow("write lock, check") << "WRITE"
                                       << "check" << waited;
    QTest::newRow("write lock, export") << "WRITE"
                                        << "export" << exportWaited;
    QTest::newRow("write lock, value list")
        << "WRITE"
        << "value list" << QStringLiteral("Error getting data 1: ") + waited;
    QTest::newRow("write lock, query test")
        << "WRITE"
        << "query test" << QStringLiteral("Query error (1): ") + waited;
    QTest::newRow("read lock, check") << "READ"
                                      << "check"
                                      << "";
    QTest::newRow("read lock, export") << "READ"
                                       << "export" << exportWaited;
    QTest::newRow("read lock, value list") << "READ"
                                           << "value list"
                                           << "1 - it's :x | 2 - ?";
    QTest::newRow("read lock, query test") << "READ"
                                           << "query test"
                                           << "Your SQL-query worked!";
}

void TestMySqlFailures::lockedTable()
{
    QFETCH(QString, lock);
    QFETCH(QString, step);
    QFETCH(QString, result);
    QVERIFY(m_db->createTable(table, QStringLiteral("id INT AUTO_INCREMENT PRIMARY KEY, ") +
                                         quotedIdentifier(column) + QStringLiteral(" TEXT")));
    QVERIFY(m_db->exec(quoted("INSERT INTO %T VALUES (1, 'it\\'s :x'), (2, '?')")));
    const MySqlSettings settings = m_db->settings(table);
    const QString select = quoted("select id, `ti``tle` as text from %T");

    // The test's own session holds the table while the step runs.
    QVERIFY(m_db->exec(quoted("LOCK TABLES %T ") + lock));
    QElapsedTimer timer;
    timer.start();
    QString outcome;
    if (step == u"check") {
        QStringList columns;
        outcome = checkMySql(settings, true, columns, quick);
    } else if (step == u"export") {
        const auto list = TestMySql::summaryList({"a", "b", "c"});
        outcome = exportToMySql(settings, TestMySql::summaryInto(column), *list, quick);
    } else if (step == u"value list") {
        const ValueListFill fill = fillValueList(
            1, MatchEntry({"2", "x (text)", "Data", select}).text(), settings, {}, quick);
        outcome = fill.message.isEmpty() ? fill.rows.join(QStringLiteral(" | ")) : fill.message;
    } else {
        outcome = tryQuery(settings, select, quick);
    }
    const qint64 elapsed = timer.elapsed();
    QVERIFY(m_db->exec(QStringLiteral("UNLOCK TABLES")));

    QCOMPARE(outcome, result);
    QVERIFY2(elapsed < lockBoundMs, qPrintable(QString::number(elapsed)));
    QCOMPARE(rowCount(), 2);
}

void TestMySqlFailures::failureAtRow_data()
{
    QTest::addColumn<QString>("engine");  // of the table, or "view" of an InnoDB table
    QTest::addColumn<QString>("type");    // of the summary's column
    QTest::addColumn<QString>("cause");   // what the failing row meets
    QTest::addColumn<int>("at");          // the failing list row
    QTest::addColumn<QString>("server");  // the server's message, a pattern
    QTest::addColumn<QString>("outcome"); // what the message adds
    QTest::addColumn<int>("kept");        // rows that the table holds afterwards

    const QString check = QStringLiteral(" Please check the table before exporting again.");
    for (const char *engine : {"InnoDB", "MyISAM"}) {
        const bool transactions = qstrcmp(engine, "InnoDB") == 0;
        QTest::addRow("%s, data too long", engine)
            << engine << "VARCHAR(5)"
            << "value" << 1001 << "Data too long for column 'ti`tle' at row 1\\."
            << "The export stopped at row 1001 of the list. Rows 1 to 1000 stay in the table."
            << 1000;
        QTest::addRow("%s, out of range", engine)
            << engine << "DECIMAL(6,2)"
            << "value" << 2501 << "Out of range value for column 'ti`tle' at row 1\\."
            << "The export stopped at row 2501 of the list. Rows 1 to 2500 stay in the table."
            << 2500;
        // The server ends the connection, while the client may still be
        // sending: a table with transactions drops the rows before, one
        // without keeps them.
        QTest::addRow("%s, packet too big", engine)
            << engine << "LONGTEXT"
            << "packet" << 501
            << "(Got a packet bigger than 'max_allowed_packet' bytes|Server has gone away|Lost "
               "connection to server during query)\\."
            << (transactions ? QStringLiteral("The export stopped at row 501 of the list. No "
                                              "row was kept.")
                             : QStringLiteral("The export stopped at row 501 of the list. Rows "
                                              "1 to 500 stay in the table; whether row 501 was "
                                              "stored is not known.") +
                                   check)
            << (transactions ? 0 : 500);
        QTest::addRow("%s, connection killed", engine)
            << engine << "VARCHAR(20)"
            << "kill" << 1500 << "Lost connection to server during query\\."
            << (transactions ? QStringLiteral("The export stopped at row 1500 of the list. No "
                                              "row was kept.")
                             : QStringLiteral("The export stopped at row 1500 of the list. Rows "
                                              "1 to 1499 stay in the table; whether row 1500 was "
                                              "stored is not known.") +
                                   check)
            << (transactions ? 0 : 1499);
    }
    // The server undoes only the failing insert, as it is set by default.
    QTest::newRow("InnoDB, a row another session holds")
        << "InnoDB"
        << "VARCHAR(20) UNIQUE"
        << "row lock" << 2000 << "Lock wait timeout exceeded; try restarting transaction\\."
        << "The export stopped at row 2000 of the list. Rows 1 to 1999 stay in the table." << 1999;
    // A view has no engine of its own to tell.
    QTest::newRow("a view, packet too big")
        << "view"
        << "LONGTEXT"
        << "packet" << 501
        << "(Got a packet bigger than 'max_allowed_packet' bytes|Server has gone away|Lost "
           "connection to server during query)\\."
        << "The export stopped at row 501 of the list. What stays in the table is not known. "
           "Please check the table before exporting again."
        << 0;
}

void TestMySqlFailures::failureAtRow()
{
    QFETCH(QString, engine);
    QFETCH(QString, type);
    QFETCH(QString, cause);
    QFETCH(int, at);
    QFETCH(QString, server);
    QFETCH(QString, outcome);
    QFETCH(int, kept);
    const QString definition = QStringLiteral("(id INT AUTO_INCREMENT PRIMARY KEY, `ti``tle` ") +
                               type + QStringLiteral(") ENGINE=");
    if (engine == u"view") {
        QVERIFY(m_db->exec(QStringLiteral("CREATE TABLE base ") + definition + "InnoDB"));
        QVERIFY(m_db->exec(quoted("CREATE VIEW %T AS SELECT * FROM base")));
    } else {
        QVERIFY(m_db->exec(quoted("CREATE TABLE %T ") + definition + engine));
    }
    const MySqlSettings settings = m_db->settings(table);

    QString failing = QStringLiteral("123456");
    QThread *killer = nullptr;
    QString killError;
    if (cause == u"packet") {
        failing = QString(20 << 20, u'x');
    } else if (cause == u"row lock") {
        failing = QString::number(at);
        QVERIFY(m_db->exec("START TRANSACTION"));
        QVERIFY(m_db->exec(quoted("INSERT INTO %T (`ti``tle`) VALUES ('%1')").arg(at)));
    } else if (cause == u"kill") {
        // The row waits in a trigger until another session kills its connection.
        failing = QStringLiteral("kill");
        QVERIFY(m_db->exec(quoted("CREATE TRIGGER stall BEFORE INSERT ON %T FOR EACH ROW "
                                  "IF NEW.`ti``tle` = 'kill' THEN SET @x = SLEEP(20); END IF")));
        killer = QThread::create([settings, &killError] {
            MySqlConnection connection(settings);
            MySqlStatement sleeping(connection);
            if (!sleeping.prepare("SELECT id FROM information_schema.processlist WHERE db = ? "
                                  "AND state = 'User sleep'")) {
                killError = sleeping.errorText();
                return;
            }
            for (int i = 0; i < 2000; ++i) {
                if (sleeping.execute({settings.database}) && sleeping.next()) {
                    if (!connection.run(QStringLiteral("KILL CONNECTION ") + sleeping.text(0)))
                        killError = connection.errorText();
                    return;
                }
                QThread::msleep(10);
            }
            killError = QStringLiteral("the insert never slept");
        });
        killer->start();
    }
    const auto list = TestMySql::summaryList(numbered(3000, at, failing));
    const QString result = exportToMySql(settings, TestMySql::summaryInto(column), *list, quick);
    if (killer) {
        QVERIFY(killer->wait());
        delete killer;
        QCOMPARE(killError, QString());
    }
    if (cause == u"row lock")
        QVERIFY(m_db->exec("ROLLBACK"));

    const QRegularExpression expected(QStringLiteral("Export to MySQL error \\(2\\): ") + server +
                                      u' ' + QRegularExpression::escape(outcome));
    QVERIFY2(expected.match(result).hasMatch(), qPrintable(result));
    // The rows kept are the list's first ones.
    QCOMPARE(keptRows(), (QList<qint64>{kept, kept > 0 ? 1 : 0, kept}));
}

void TestMySqlFailures::faultAtKnownStep_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("step"); // "row", the insert of row 101, or "commit"
    QTest::addColumn<MySqlFaultProxy::Fault>("fault");
    QTest::addColumn<QString>("outcome"); // what the message adds to the server's
    QTest::addColumn<int>("kept");        // rows that the table holds afterwards

    const QString check = QStringLiteral(" Please check the table before exporting again.");
    const QString lostCommit = QStringLiteral("The connection was lost during the commit: whether "
                                              "rows 1 to 150 are in the table is not known.") +
                               check;
    const QString rowNotKnown = QStringLiteral("The export stopped at row 101 of the list. Rows 1 "
                                               "to 100 stay in the table; whether row 101 was "
                                               "stored is not known.") +
                                check;
    const QString noRow = QStringLiteral("The export stopped at row 101 of the list. No row was "
                                         "kept.");
    const QString allRows = QStringLiteral("Rows 1 to 150 stay in the table.");
    const auto drop = MySqlFaultProxy::Fault::DropAnswer;
    const auto stall = MySqlFaultProxy::Fault::Stall;
    // The server did commit, but the answer was lost.
    QTest::newRow("InnoDB, the answer to COMMIT lost") << "InnoDB"
                                                       << "commit" << drop << lostCommit << 150;
    // The server never saw COMMIT, and undid the transaction when the connection closed.
    QTest::newRow("InnoDB, COMMIT never answered") << "InnoDB"
                                                   << "commit" << stall << lostCommit << 0;
    QTest::newRow("MyISAM, the answer to COMMIT lost") << "MyISAM"
                                                       << "commit" << drop << allRows << 150;
    QTest::newRow("MyISAM, COMMIT never answered") << "MyISAM"
                                                   << "commit" << stall << allRows << 150;
    QTest::newRow("InnoDB, the answer to row 101 lost") << "InnoDB"
                                                        << "row" << drop << noRow << 0;
    QTest::newRow("InnoDB, row 101 never answered") << "InnoDB"
                                                    << "row" << stall << noRow << 0;
    // The server stored row 101; the export cannot know it.
    QTest::newRow("MyISAM, the answer to row 101 lost") << "MyISAM"
                                                        << "row" << drop << rowNotKnown << 101;
    // Row 101 never reached the server.
    QTest::newRow("MyISAM, row 101 never answered") << "MyISAM"
                                                    << "row" << stall << rowNotKnown << 100;
}

// A connection lost at a known step: the answer to an insert or to COMMIT
// dropped, or never coming, as from a frozen server, until the read time-out.
void TestMySqlFailures::faultAtKnownStep()
{
    QFETCH(QString, engine);
    QFETCH(QString, step);
    QFETCH(MySqlFaultProxy::Fault, fault);
    QFETCH(QString, outcome);
    QFETCH(int, kept);
    QVERIFY(m_db->exec(quoted("CREATE TABLE %T (id INT AUTO_INCREMENT PRIMARY KEY, `ti``tle` "
                              "TEXT) ENGINE=") +
                       engine));
    const QString marked = QStringLiteral("101 'at' `this` ?:n %F1%");
    const MySqlFaultProxy proxy(m_db->settings(table),
                                step == u"commit" ? MySqlFaultProxy::commit()
                                                  : MySqlFaultProxy::executeWith(marked.toUtf8()),
                                fault);
    const QStringList summaries = numbered(150, 101, marked);
    const auto list = TestMySql::summaryList(summaries);
    // A read time-out short enough to wait for, long enough for every other answer.
    const MySqlTimeouts timeouts{.lockWait = 1, .readWrite = 5};
    const QString result =
        exportToMySql(proxy.settings(), TestMySql::summaryInto(column), *list, timeouts);
    const auto ended = std::chrono::steady_clock::now();
    QVERIFY(proxy.struck());
    QCOMPARE(result, QStringLiteral("Export to MySQL error (2): Lost connection to server during "
                                    "query. ") +
                         outcome);
    // The read time-out ends the step, with generous slack.
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(ended - proxy.struckAt()).count();
    QVERIFY2(waited < timeouts.readWrite * 1000 + 10000, qPrintable(QString::number(waited)));
    QCOMPARE(keptRows(), (QList<qint64>{kept, kept > 0 ? 1 : 0, kept}));
    // The last row kept is whole, the marked one too.
    if (kept > 0)
        QCOMPARE(m_db->rows(quoted("SELECT `ti``tle` FROM %T ORDER BY id DESC LIMIT 1"))
                     .value(0)
                     .value(0)
                     .toString(),
                 summaries[kept - 1]);
}

QTEST_GUILESS_MAIN(TestMySqlFailures)
#include "tst_mysql_failures.moc"
