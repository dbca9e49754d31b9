#include "MatchEntry.h"
#include "MySqlExport.h"
#include "MySqlIdentifier.h"
#include "QueryTest.h"
#include "TestMySql.h"
#include "ValueList.h"

#include <QTest>
#include <QThread>

Q_DECLARE_METATYPE(std::optional<QString>)

using Rows = QList<QStringList>;

namespace {

const MySqlTimeouts quick{.lockWait = 1};

const QString table = QStringLiteral("ev`t 'x' :n ?");
const QString column = QStringLiteral("ti`tle");

QString quoted(const QString &sql)
{
    return QString(sql).replace(QStringLiteral("%T"), quotedIdentifier(table));
}

} // namespace

// What needs a server of the test's own: one that undoes a whole transaction
// on a lock wait, and its general log, which shows every statement as the
// server received it.
class TestMySqlOwnServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void undoneOnLockWait();
    void selectsAsWritten_data();
    void selectsAsWritten();
    void noBackslashEscapes();
    void insertPreparedOnce();

private:
    qint64 rowCount();
    // The lines that the general log has recorded since the test function
    // began for `command` ("Prepare", "Execute") of a statement that begins
    // with `sql`, once every session of the steps has ended; -1 when one
    // never does.
    qsizetype logged(const QString &command, const QString &sql);
    // Waits until no session but the test's own uses the test database: a
    // session writes its lines of the log before it reads its next command,
    // some only after its answer.
    bool sessionsEnded();

    std::unique_ptr<OwnMySqlServer> m_server;
    std::optional<TestDatabase> m_db;
    qsizetype m_logFrom = 0;
};

void TestMySqlOwnServer::initTestCase()
{
    SKIP_WITHOUT_MYSQL();
    m_server = std::make_unique<OwnMySqlServer>(QStringList{"--innodb-rollback-on-timeout"});
    QVERIFY2(m_server->startError().isEmpty(), qPrintable(m_server->startError()));
}

void TestMySqlOwnServer::init()
{
    SKIP_WITHOUT_MYSQL();
    m_db.emplace(m_server->settings(), QStringLiteral("o`'"));
    m_logFrom = m_server->generalLog().size();
}

void TestMySqlOwnServer::cleanup()
{
    m_db.reset();
    QCOMPARE(TestMySql::stepConnections(), QStringList());
}

void TestMySqlOwnServer::cleanupTestCase()
{
    m_server.reset();
}

qint64 TestMySqlOwnServer::rowCount()
{
    return m_db->rows(quoted("SELECT COUNT(*) FROM %T")).value(0).value(0).toLongLong();
}

bool TestMySqlOwnServer::sessionsEnded()
{
    for (int i = 0; i < 3000; ++i) {
        const QList<QVariantList> others =
            m_db->rows(QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist "
                                      "WHERE db = DATABASE() AND id <> CONNECTION_ID()"));
        if (others.value(0).value(0).toInt() == 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}

qsizetype TestMySqlOwnServer::logged(const QString &command, const QString &sql)
{
    if (!sessionsEnded())
        return -1;
    const QByteArray log = m_server->generalLog().mid(m_logFrom);
    // "<thread> <command>\t<statement>"
    const QByteArray line = ' ' + command.toUtf8() + '\t' + sql.toUtf8();
    qsizetype count = 0;
    for (qsizetype at = log.indexOf(line); at >= 0; at = log.indexOf(line, at + 1))
        ++count;
    return count;
}

// This server undoes a transaction whole on a lock wait: the rows before stay
// no more (the shared server keeps them, as servers do by default).
void TestMySqlOwnServer::undoneOnLockWait()
{
    QVERIFY(m_db->exec(quoted("CREATE TABLE %T (`ti``tle` VARCHAR(20) UNIQUE) ENGINE=InnoDB")));
    QCOMPARE(m_db->rows("SELECT @@innodb_rollback_on_timeout").value(0).value(0).toInt(), 1);
    QVERIFY(m_db->exec("START TRANSACTION"));
    QVERIFY(m_db->exec(quoted("INSERT INTO %T VALUES ('held')")));
    const auto list = TestMySql::summaryList({"a", "b", "held", "c"});
    const QString result =
        exportToMySql(m_db->settings(table), TestMySql::summaryInto(column), *list, quick);
    QVERIFY(m_db->exec("ROLLBACK"));
    QCOMPARE(result, QStringLiteral("Export to MySQL error (2): Lock wait timeout exceeded; try "
                                    "restarting transaction. The export stopped at row 3 of the "
                                    "list. No row was kept."));
    QCOMPARE(rowCount(), 0);
}

void TestMySqlOwnServer::selectsAsWritten_data()
{
    QTest::addColumn<QString>("step"); // "list 1", "list 2" or "query test"
    QTest::addColumn<QString>("data");
    QTest::addColumn<std::optional<QString>>("f1");
    // As the server must receive it; empty when it refuses it, its message
    // then quoting what it received.
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("result"); // the rows, or the message

    const std::optional<QString> none;
    QTest::newRow("quoted :word after an escaped quote")
        << "list 1"
        << R"(select id, text from p where text = 'it\'s :x')" << none
        << R"(select id, text from p where text = 'it\'s :x' limit 500)"
        << "1 - it's :x";
    QTest::newRow("a quote inside a line comment")
        << "list 1"
        << "select id, text from p -- it's\nwhere text = ':name'" << none
        << "select id, text from p -- it's\nwhere text = ':name' limit 500"
        << "3 - :name";
    QTest::newRow("a quote inside a block comment, ? inside literals")
        << "list 1"
        << R"(select id, text from p where /* ' */ text in ('?', '/* \' */'))" << none
        << R"(select id, text from p where /* ' */ text in ('?', '/* \' */') limit 500)"
        << "4 - ? | 6 - /* ' */";
    QTest::newRow("a bare :name goes to the server, which refuses it")
        << "list 1"
        << "select id, text from p where text = :name" << none << ""
        << "Error getting data 1: You have an error in your SQL syntax; check the manual that "
           "corresponds to your MariaDB server version for the right syntax to use near ':name "
           "limit 500' at line 1";
    // The server prepares it; with no value for its marker it is not run.
    QTest::newRow("a bare ? is a marker without a value")
        << "list 1"
        << "select id, text from p where text = ?" << none
        << "select id, text from p where text = ? limit 500"
        << "Error getting data 1: The statement was not run: it has 1 marker \"?\" for a value, "
           "and 0 values were given.";
    QTest::newRow("a placeholder bound beside all of them")
        << "list 2"
        << R"(select id, text from p where text in ('?', ':name', 'it\'s :x') or id = '%F1%' )"
           "order by id -- it's %F1%"
        << std::optional<QString>("5")
        << R"(select id, text from p where text in ('?', ':name', 'it\'s :x') or id = ? )"
           "order by id -- it's %F1%"
        << "1 - it's :x | 3 - :name | 4 - ? | 5 - -- it's";
    QTest::newRow("placeholders after character set introducers")
        << "list 2"
        << "select id, text from p where id = _utf8mb4'%F1%' or text = N'%F1%' or "
           "text = _latin1 '%F1%' order by id"
        << std::optional<QString>(":name")
        << "select id, text from p where id = ? or text = ? or text =  ? order by id"
        << "3 - :name";
    QTest::newRow("query test, a block comment and :name in a literal")
        << "query test"
        << R"(select id, text from p /* ' */ where text = ':name')" << none
        << R"(select id, text from p /* ' */ where text = ':name' limit 1)"
        << "Your SQL-query worked!";
    QTest::newRow("query test, an escaped quote and ? in a literal")
        << "query test"
        << R"(select id, text from p where text <> 'it\'s ?')" << none
        << R"(select id, text from p where text <> 'it\'s ?' limit 1)"
        << "Your SQL-query worked!";
    QTest::newRow("query test, a bare :name")
        << "query test"
        << "select id, text from p where text = :name" << none << ""
        << "Query error (1): You have an error in your SQL syntax; check the manual that "
           "corresponds to your MariaDB server version for the right syntax to use near ':name "
           "limit 1' at line 1";
    QTest::newRow("query test, a bare ?")
        << "query test"
        << "select id, text from p where id = ? or text = '?'" << none
        << "select id, text from p where id = ? or text = '?' limit 1"
        << "Query error (1): The statement was not run: it has 1 marker \"?\" for a value, and 0 "
           "values were given.";
}

void TestMySqlOwnServer::selectsAsWritten()
{
    QFETCH(QString, step);
    QFETCH(QString, data);
    QFETCH(std::optional<QString>, f1);
    QFETCH(QString, received);
    QFETCH(QString, result);
    QVERIFY(m_db->createTable("p", "id INT PRIMARY KEY, text VARCHAR(20)"));
    QVERIFY(m_db->exec("INSERT INTO p VALUES (1, 'it\\'s :x'), (2, 'it\\'s ?'), (3, ':name'), "
                       "(4, '?'), (5, '-- it\\'s'), (6, '/* \\' */')"));
    const MySqlSettings settings = m_db->settings({});

    QString outcome;
    if (step == u"query test") {
        outcome = tryQuery(settings, data);
    } else {
        const ValueListFill fill =
            fillValueList(step == u"list 1" ? 1 : 2,
                          MatchEntry({"2", "x (text)", "Data", data}).text(), settings, {f1, {}});
        outcome = fill.message.isEmpty() ? fill.rows.join(QStringLiteral(" | ")) : fill.message;
    }
    QCOMPARE(outcome, result);
    if (!received.isEmpty())
        QCOMPARE(logged(QStringLiteral("Prepare"), received + u'\n'), 1);
    // A statement refused for its values never runs.
    if (result.contains(QStringLiteral("The statement was not run")))
        QCOMPARE(logged(QStringLiteral("Execute"), QStringLiteral("select")), 0);
}

// A server that takes a backslash in a quoted text for a character like any
// other: the placeholders are found where it reads them.
void TestMySqlOwnServer::noBackslashEscapes()
{
    OwnMySqlServer server({"--sql-mode=NO_BACKSLASH_ESCAPES"});
    QVERIFY2(server.startError().isEmpty(), qPrintable(server.startError()));
    TestDatabase db(server.settings(), QStringLiteral("b`'"));
    QVERIFY(db.createTable("p", "id INT PRIMARY KEY, text VARCHAR(20)"));
    QVERIFY(db.exec(R"(INSERT INTO p VALUES (1, '\'), (2, 'a\'), (3, '\''b'))"));
    const QString select =
        R"(select id, text from p where text <> '\' and id <> '%F1%' order by id)";
    const ValueListFill fill = fillValueList(
        2, MatchEntry({"2", "x (text)", "Data", select}).text(), db.settings({}), {"2", {}});
    QCOMPARE(fill.message, QString());
    QCOMPARE(fill.rows, QStringList{R"(3 - \'b)"});
}

// One statement prepared for the whole export, then one execution per row
// and nothing else: no statement reset between them.
void TestMySqlOwnServer::insertPreparedOnce()
{
    QVERIFY(m_db->exec(quoted("CREATE TABLE %T (id INT AUTO_INCREMENT PRIMARY KEY, `ti``tle` "
                              "TEXT)")));
    const QStringList values = {R"(it\'s :x)", "-- it's", "/* ' */", ":name", "?", "'%F1%'"};
    QStringList summaries;
    for (int row = 0; row < 60; ++row)
        summaries.append(values[row % values.size()]);
    const auto resets = [this] {
        return m_db->rows("SHOW GLOBAL STATUS LIKE 'Com_stmt_reset'").value(0).value(1).toInt();
    };
    const int resetsBefore = resets();
    QCOMPARE(exportToMySql(m_db->settings(table), TestMySql::summaryInto(column),
                           *TestMySql::summaryList(summaries)),
             QStringLiteral("Export to MySQL successful!"));
    QCOMPARE(resets(), resetsBefore);
    const QString insert = quoted("INSERT INTO %T (`ti``tle`) VALUES (");
    QCOMPARE(logged(QStringLiteral("Prepare"), insert), 1);
    QCOMPARE(logged(QStringLiteral("Execute"), insert), 60);
    Rows rows;
    for (const QString &summary : summaries)
        rows.append({summary});
    QCOMPARE(m_db->texts(table, {column}, "id"), rows);
}

QTEST_GUILESS_MAIN(TestMySqlOwnServer)
#include "tst_mysql_own_server.moc"
