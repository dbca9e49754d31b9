#include "Date.h"
#include "MonthLayout.h"

#include <QTest>

class TestMonthLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
};

void TestMonthLayout::layout_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("firstButton"); // the button that shows day 1
    QTest::addColumn<int>("days");

    QTest::newRow("May 2024 begins on a Wednesday") << 2024 << 5 << 3 << 31;
    QTest::newRow("February 2004 begins on a Sunday, leap year") << 2004 << 2 << 0 << 29;
    QTest::newRow("February 2015 fills exactly four rows") << 2015 << 2 << 0 << 28;
    QTest::newRow("August 2026 begins on a Saturday, all buttons") << 2026 << 8 << 6 << 31;
    QTest::newRow("February 2000 is a leap month") << 2000 << 2 << 2 << 29;
    QTest::newRow("February 1904, the first year") << 1904 << 2 << 1 << 29;
    QTest::newRow("February 2099 is no leap month") << 2099 << 2 << 0 << 28;
    QTest::newRow("April has 30 days") << 2024 << 4 << 1 << 30;
    QTest::newRow("December 2099, the last month") << 2099 << 12 << 2 << 31;
}

void TestMonthLayout::layout()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, firstButton);
    QFETCH(int, days);

    const MonthLayout layout(year, month, Date(year, month, 1).dayOfWeek());
    QCOMPARE(layout.days(), days);
    for (int k = 0; k < DayButtonCount; ++k) {
        const int expected = k >= firstButton && k < firstButton + days ? k - firstButton + 1 : 0;
        QVERIFY2(layout.dayOfButton(k) == expected,
                 qPrintable(QStringLiteral("button %1 shows %2, expected %3")
                                .arg(k)
                                .arg(layout.dayOfButton(k))
                                .arg(expected)));
    }
}

QTEST_GUILESS_MAIN(TestMonthLayout)
#include "tst_month_layout.moc"
