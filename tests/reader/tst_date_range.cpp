#include "DateRange.h"

#include <QTest>

using Fields = QList<int>;

namespace {

Fields fieldsOf(const Date &date)
{
    return {date.year(), date.month(), date.day(), date.hour(), date.minute(), date.second()};
}

} // namespace

class TestDateRange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void periods_data();
    void periods();
};

void TestDateRange::periods_data()
{
    QTest::addColumn<qint64>("dateRange");
    QTest::addColumn<Fields>("now");
    QTest::addColumn<Fields>("lastDay"); // the last day before the call; empty: none yet
    QTest::addColumn<Fields>("from");
    QTest::addColumn<Fields>("to");
    const auto row = [](const char *name, qint64 dateRange, Fields now, Fields lastDay, Fields from,
                        Fields to) {
        QTest::newRow(name) << dateRange << now << lastDay << from << to;
    };
    const Fields none;
    const Fields june30{2024, 6, 30, 23, 59, 59};
    row("current month, February 2024", 0, {2024, 2, 10, 15, 45, 3}, none, {2024, 2, 1, 0, 0, 0},
        {2024, 2, 29, 23, 59, 59});
    row("current month, February 2025", 0, {2025, 2, 28, 23, 59, 59}, june30, {2025, 2, 1, 0, 0, 0},
        {2025, 2, 28, 23, 59, 59});
    row("current month, April", 0, {2024, 4, 30, 0, 0, 0}, none, {2024, 4, 1, 0, 0, 0},
        {2024, 4, 30, 23, 59, 59});
    row("current month, December", 0, {2024, 12, 31, 12, 0, 0}, none, {2024, 12, 1, 0, 0, 0},
        {2024, 12, 31, 23, 59, 59});
    row("current month, March with daylight saving", 0, {2024, 3, 31, 3, 0, 0}, none,
        {2024, 3, 1, 0, 0, 0}, {2024, 3, 31, 23, 59, 59});
    row("last month, January", 1, {2025, 1, 15, 8, 0, 0}, none, {2024, 12, 1, 0, 0, 0},
        {2024, 12, 31, 23, 59, 59});
    row("last month, 31 May", 1, {2024, 5, 31, 18, 30, 0}, none, {2024, 4, 1, 0, 0, 0},
        {2024, 4, 30, 23, 59, 59});
    row("last month, 31 March 2024", 1, {2024, 3, 31, 12, 0, 0}, none, {2024, 2, 1, 0, 0, 0},
        {2024, 2, 29, 23, 59, 59});
    row("last month, 1 March 2025", 1, {2025, 3, 1, 0, 0, 0}, none, {2025, 2, 1, 0, 0, 0},
        {2025, 2, 28, 23, 59, 59});
    row("today until the end", 2, {2024, 5, 31, 10, 15, 0}, none, {2024, 5, 31, 0, 0, 0},
        {2099, 12, 31, 23, 59, 59});
    row("beginning up to today", 3, {2024, 5, 31, 10, 15, 0}, june30, {1904, 1, 1, 0, 0, 0},
        {2024, 5, 31, 23, 59, 59});
    row("beginning and end", 4, {2024, 5, 31, 10, 15, 0}, june30, {1904, 1, 1, 0, 0, 0},
        {2099, 12, 31, 23, 59, 59});
    row("unknown value keeps the last day", 7, {2024, 5, 31, 10, 15, 0}, june30,
        {2024, 5, 31, 0, 0, 0}, june30);
    row("negative value keeps the last day", -1, {2024, 7, 2, 10, 15, 0}, {2024, 6, 30, 0, 0, 0},
        {2024, 7, 2, 0, 0, 0}, june30);
    row("unknown value at the first call", 5, {2024, 2, 10, 15, 45, 3}, none, {2024, 2, 1, 0, 0, 0},
        {2024, 2, 29, 23, 59, 59});
}

void TestDateRange::periods()
{
    QFETCH(qint64, dateRange);
    QFETCH(Fields, now);
    QFETCH(Fields, lastDay);
    QFETCH(Fields, from);
    QFETCH(Fields, to);
    Date dateFrom;
    Date dateTo;
    if (!lastDay.isEmpty())
        dateTo = Date(lastDay[0], lastDay[1], lastDay[2], lastDay[3], lastDay[4], lastDay[5]);
    computeDateRange(dateRange, Date(now[0], now[1], now[2], now[3], now[4], now[5]), dateFrom,
                     dateTo);
    QCOMPARE(fieldsOf(dateFrom), from);
    QCOMPARE(fieldsOf(dateTo), to);
    // The ends are moments in local time: the last one second before the next day.
    QCOMPARE(Date(to[0], to[1], to[2] + 1, 0, 0, 0).totalSeconds() - dateTo.totalSeconds(), 1.0);
}

QTEST_GUILESS_MAIN(TestDateRange)
#include "tst_date_range.moc"
