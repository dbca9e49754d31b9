#include "MySqlConnection.h"
#include "MySqlIdentifier.h"
#include "MySqlStatement.h"
#include "TestMySql.h"

#include <QTest>

using Rows = QList<QStringList>;

namespace {

const QString table = QStringLiteral("st`t 'x' :n ?");

QString quoted(const char *sql)
{
    return QString::fromUtf8(sql).replace(QStringLiteral("%T"), quotedIdentifier(table));
}

} // namespace

// The prepared statement on the real server: values bound to its markers,
// never more or fewer, and each field read whole.
class TestMySqlStatement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void valueCounts_data();
    void valueCounts();
    void executedAgainAfterFetch();

private:
    std::optional<TestDatabase> m_db;
};

void TestMySqlStatement::init()
{
    SKIP_WITHOUT_MYSQL();
    m_db.emplace(QStringLiteral("s`'"));
    QVERIFY(m_db->createTable(table, "n INT AUTO_INCREMENT PRIMARY KEY, `a``b` TEXT, c DATE"));
}

void TestMySqlStatement::cleanup()
{
    m_db.reset();
    QCOMPARE(TestMySql::stepConnections(), QStringList());
}

void TestMySqlStatement::valueCounts_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("first"); // bound and run first
    QTest::addColumn<QVariantList>("then");  // refused
    QTest::addColumn<QString>("message");

    const QString one = quoted("INSERT INTO %T (`a``b`) VALUES (?)");
    const QString two = quoted("INSERT INTO %T (`a``b`, c) VALUES (?, ?)");
    const QVariantList hostile = {"x'); DROP TABLE t; --"};
    QTest::newRow("one marker, no value")
        << one << hostile << QVariantList{}
        << "The statement was not run: it has 1 marker \"?\" for a value, and 0 values were given.";
    QTest::newRow("one marker, two values")
        << one << hostile << QVariantList{"a", "b"}
        << "The statement was not run: it has 1 marker \"?\" for a value, and 2 values were given.";
    QTest::newRow("two markers, one value")
        << two << QVariantList{"\\' ?", "2024-02-29"} << QVariantList{"c"}
        << "The statement was not run: it has 2 markers \"?\" for values, and 1 value was given.";
    QTest::newRow("two markers, a NULL short")
        << two << QVariantList{QVariant(), QVariant()} << QVariantList{QVariant()}
        << "The statement was not run: it has 2 markers \"?\" for values, and 1 value was given.";
    QTest::newRow("no marker, \"?\" in a literal, one value")
        << quoted("INSERT INTO %T (`a``b`) VALUES ('?')") << QVariantList{} << QVariantList{"?"}
        << "The statement was not run: it has 0 markers \"?\" for values, and 1 value was given.";
}

void TestMySqlStatement::valueCounts()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, first);
    QFETCH(QVariantList, then);
    QFETCH(QString, message);
    MySqlConnection connection(m_db->settings(table));
    MySqlStatement insert(connection);
    QVERIFY2(insert.prepare(sql), qPrintable(insert.errorText()));
    QVERIFY2(insert.execute(first), qPrintable(insert.errorText()));
    QVERIFY(!insert.execute(then));
    QCOMPARE(insert.errorText(), message);
    QCOMPARE(insert.errorCode(), 0u);
    // Nothing ran: the values bound before did not go again.
    QCOMPARE(m_db->rows(quoted("SELECT COUNT(*) FROM %T")).value(0).value(0).toInt(), 1);
    // The statement stays usable.
    QVERIFY2(insert.execute(first), qPrintable(insert.errorText()));
    QCOMPARE(insert.errorText(), QString());
    QCOMPARE(m_db->rows(quoted("SELECT COUNT(*) FROM %T")).value(0).value(0).toInt(), 2);
}

// A select run again after its rows were read: the values of the new run are
// bound, never the memory of the rows read before.
void TestMySqlStatement::executedAgainAfterFetch()
{
    MySqlConnection connection(m_db->settings(table));
    MySqlStatement select(connection);
    QVERIFY(select.prepare("SELECT CONCAT(?, REPEAT('x', 3000)) AS `l``ong`, ? AS s"));
    const QString x3000(3000, u'x');
    const auto read = [&](const QVariantList &values) -> std::optional<QStringList> {
        if (!select.execute(values) || !select.next())
            return std::nullopt;
        const QStringList row = {select.text(0), select.text(1)};
        if (select.next())
            return std::nullopt;
        return row;
    };
    const QString hostile = QStringLiteral("it's `a` \\' \"?\" :n \U0001F600");
    const std::optional<QStringList> first = read({hostile, ""});
    QCOMPARE(first, (QStringList{hostile + x3000, ""}));
    QVERIFY(!first->at(1).isNull());
    QCOMPARE(read({}), std::nullopt);
    QCOMPARE(select.errorText(),
             "The statement was not run: it has 2 markers \"?\" for values, and 0 values were "
             "given.");
    QCOMPARE(read({"b", QString(1, QChar(0))}), (QStringList{"b" + x3000, QString(1, QChar(0))}));
    // NULL stays NULL, apart from the empty text.
    const std::optional<QStringList> nulls = read({QVariant(), QVariant()});
    QVERIFY(nulls);
    QVERIFY(nulls->at(0).isNull() && nulls->at(1).isNull());
    QCOMPARE(select.fieldIndex("L`ONG"), 0);
    QCOMPARE(select.fieldIndex("s"), 1);
    QCOMPARE(select.fieldIndex("t"), -1);
}

QTEST_GUILESS_MAIN(TestMySqlStatement)
#include "tst_mysql_statement.moc"
