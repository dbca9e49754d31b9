#include "MySqlConnection.h"
#include "MySqlIdentifier.h"
#include "MySqlStatement.h"
#include "TestMySql.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <cstring>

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
    void floatingPointTexts();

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

// FLOAT and DOUBLE values of every kind, each as the mariadb client prints
// it, also where the client library writes none (a text wider than its
// ZEROFILL column's display width) and in every row after such a value.
void TestMySqlStatement::floatingPointTexts()
{
    // Each column with the largest magnitude that it takes.
    const QList<std::pair<QString, double>> columns = {
        {"DOUBLE", 1.7e308},          {"FLOAT", 3.4e38},
        {"DOUBLE ZEROFILL", 1.7e308}, {"FLOAT ZEROFILL", 3.4e38},
        {"DOUBLE(30,5)", 1e24},       {"DOUBLE(20,4) ZEROFILL", 1e15},
        {"FLOAT(7,2) ZEROFILL", 1e4}, {"FLOAT(12,0) ZEROFILL", 1e11}};
    QStringList definitions = {"n INT PRIMARY KEY"};
    QStringList names;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        names.append(QStringLiteral("c%1").arg(i));
        definitions.append(names.last() + u' ' + columns[i].first);
    }
    QVERIFY(m_db->createTable("floats", definitions.join(u',')));

    // Any bits, any powers of ten, a few digits, and the edges of the plain
    // form (a point 14 places left, 15 digits right of the first one).
    QRandomGenerator random(30);
    QList<double> numbers = {0, 1, 0.1, 999.99, 1e15, 1e16, 123456789012345.6};
    numbers += {1234567890123456.7, 1e-14, 1.5e-15, 1.2345678901234567e-100, 0.000001234567};
    while (numbers.size() < 1200) {
        double number = 0;
        switch (numbers.size() % 3) {
        case 0:
            do {
                const quint64 bits = random.generate64();
                std::memcpy(&number, &bits, sizeof number);
            } while (!std::isfinite(number));
            break;
        case 1:
            number = random.generateDouble() * std::pow(10.0, random.bounded(-20, 21));
            break;
        default:
            number = double(random.bounded(1000000)) / std::pow(10.0, random.bounded(0, 8));
        }
        numbers.append(numbers.size() % 2 ? -number : number);
    }
    QStringList rows;
    for (qsizetype n = 0; n < numbers.size(); ++n) {
        QStringList values = {QString::number(n)};
        for (const auto &[type, largest] : columns) {
            double value = std::fmod(numbers[n], largest);
            if (type.contains(QStringLiteral("ZEROFILL")))
                value = std::fabs(value);
            values.append(QString::number(value, 'g', 17));
        }
        rows.append(u'(' + values.join(u',') + u')');
    }
    QVERIFY(m_db->exec("INSERT INTO floats VALUES " + rows.join(u',')));

    const QString select = "SELECT " + names.join(u',') + " FROM floats ORDER BY n";
    const QByteArrayList printed = m_db->clientPrints(select).split('\n');
    QCOMPARE(printed.size(), numbers.size());
    MySqlConnection connection(m_db->settings({}));
    MySqlStatement read(connection);
    QVERIFY(read.prepare(select) && read.execute());
    for (const QByteArray &line : printed) {
        QVERIFY2(read.next(), qPrintable(read.errorText()));
        QStringList texts;
        for (qsizetype i = 0; i < columns.size(); ++i)
            texts.append(read.text(int(i)));
        QCOMPARE(texts.join(u'\t'), QString::fromLatin1(line));
    }
    QVERIFY(!read.next());
    QCOMPARE(read.errorText(), QString());
}

QTEST_GUILESS_MAIN(TestMySqlStatement)
#include "tst_mysql_statement.moc"
