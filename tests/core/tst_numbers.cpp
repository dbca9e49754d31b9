/*
 * Checks leadingNumber and leadingInteger, which read the number at the start of a text, and the
 * fixed patterns of zeroPadded and twoDecimals. Each data row holds one text with both expected
 * results, so the floating and the integer reader are checked against the same input. The locale
 * test changes the process-wide C library and Qt locales and sets both back to C at its end, so
 * the tests after it run in the C locale again.
 */
#include "Numbers.h"

#include <QLocale>
#include <QTest>

class TestNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leadingNumber_data();
    void leadingNumber();
    void decimalMarkIgnoresLocale();
    void patterns();
};

void TestNumbers::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<qint64>("integer");
    // The row is named by its own text; the tab row below is added by hand so that its name shows
    // "\t" and not a raw tab.
    const auto row = [](const char *text, double number, qint64 integer) {
        QTest::newRow(text) << QString::fromUtf8(text) << number << integer;
    };
    row("", 0, 0);
    row("abc", 0, 0);
    row("12", 12, 12);
    row("0015", 15, 15);
    // The integer reader drops the fraction toward zero, so "-1.9" gives -1, not -2.
    row("4.5", 4.5, 4);
    row("4.6.1", 4.6, 4);
    row("10.", 10, 10);
    row("-1", -1, -1);
    row("-1.9", -1.9, -1);
    row("+7", 7, 7);
    row("  3x", 3, 3);
    QTest::newRow("\\t3") << QStringLiteral("\t3") << 3.0 << qint64(3);
    // No digit before the point still reads as a number for the floating reader, while the integer
    // reader gives 0.
    row(".5", 0.5, 0);
    row("-", 0, 0);
    row("1e3", 1000, 1000);
    row("1E3", 1000, 1000);
    row("2e", 2, 2);
    // A comma is not a decimal mark here, so reading stops at it: "1,5" gives 1.
    row("1,5", 1, 1);
    row("T0930", 0, 0);
    // Too many digits: the double keeps its rounded value, and the integer stops at the qint64
    // maximum instead of wrapping.
    row("99999999999999999999999", 1e23, std::numeric_limits<qint64>::max());
    // An exponent beyond the double range gives the largest finite double, not infinity, and the
    // integer again stops at its maximum.
    row("1e999", std::numeric_limits<double>::max(), std::numeric_limits<qint64>::max());
}

void TestNumbers::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(qint64, integer);
    QCOMPARE(::leadingNumber(text), number);
    QCOMPARE(leadingInteger(text), integer);
}

void TestNumbers::decimalMarkIgnoresLocale()
{
    // The program sets the C library's locale from the environment; a German
    // one must not turn "4.6" into 4.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(::leadingNumber(u"4.6"), 4.6);
    QCOMPARE(twoDecimals(1.5), QStringLiteral("1.50"));
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
}

void TestNumbers::patterns()
{
    QCOMPARE(zeroPadded(1, 4), QStringLiteral("0001"));
    QCOMPARE(zeroPadded(12345, 4), QStringLiteral("12345"));
    QCOMPARE(zeroPadded(7, 2), QStringLiteral("07"));
    // The width counts digits only: -5 at width 4 gives the five characters "-0005".
    QCOMPARE(zeroPadded(-5, 4), QStringLiteral("-0005"));
    QCOMPARE(twoDecimals(1.5), QStringLiteral("1.50"));
    // 20/60 is 0.333…, rounded to two places; the next row rounds 0.8333… up to 0.83.
    QCOMPARE(twoDecimals(20.0 / 60), QStringLiteral("0.33"));
    QCOMPARE(twoDecimals(50.0 / 60), QStringLiteral("0.83"));
    QCOMPARE(twoDecimals(-1.0 / 60), QStringLiteral("-0.02"));
    QCOMPARE(twoDecimals(24), QStringLiteral("24.00"));
    QCOMPARE(twoDecimals(0), QStringLiteral("0.00"));
    // Large values get no group separators.
    QCOMPARE(twoDecimals(1234567.0), QStringLiteral("1234567.00"));
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
