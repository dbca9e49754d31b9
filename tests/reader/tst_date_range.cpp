/*
 * Checks the period helpers with fixed moments instead of the clock. computeDateRange turns a
 * period code and the current moment into a first and last moment, and lastDayOfMonth gives month
 * lengths. setPeriodStart and setPeriodEnd move one end of a period to a picked day. Results are
 * compared as year-to-second field lists through fieldsOf, so a failure shows which field differs.
 */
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
    void lastDays_data();
    void lastDays();
    void pickedEnds_data();
    void pickedEnds();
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
    // Code 0 gives the current month from its first to its last second; February 2024 ends on the
    // 29th. A kept last day, as in the next row, is ignored.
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
    // Code 1 gives the whole month before: in January that is December of the year before, and on
    // 31 March 2024 it is February up to the 29th.
    row("last month, January", 1, {2025, 1, 15, 8, 0, 0}, none, {2024, 12, 1, 0, 0, 0},
        {2024, 12, 31, 23, 59, 59});
    row("last month, 31 May", 1, {2024, 5, 31, 18, 30, 0}, none, {2024, 4, 1, 0, 0, 0},
        {2024, 4, 30, 23, 59, 59});
    row("last month, 31 March 2024", 1, {2024, 3, 31, 12, 0, 0}, none, {2024, 2, 1, 0, 0, 0},
        {2024, 2, 29, 23, 59, 59});
    row("last month, 1 March 2025", 1, {2025, 3, 1, 0, 0, 0}, none, {2025, 2, 1, 0, 0, 0},
        {2025, 2, 28, 23, 59, 59});
    // Codes 2, 3 and 4 use fixed outer ends, 1 January 1904 00:00:00 and 31 December 2099
    // 23:59:59, with today's first or last second on the other side.
    row("today until the end", 2, {2024, 5, 31, 10, 15, 0}, none, {2024, 5, 31, 0, 0, 0},
        {2099, 12, 31, 23, 59, 59});
    row("beginning up to today", 3, {2024, 5, 31, 10, 15, 0}, june30, {1904, 1, 1, 0, 0, 0},
        {2024, 5, 31, 23, 59, 59});
    row("beginning and end", 4, {2024, 5, 31, 10, 15, 0}, june30, {1904, 1, 1, 0, 0, 0},
        {2099, 12, 31, 23, 59, 59});
    // Any other code, negative ones included, starts the period at today's midnight and keeps the
    // earlier last day, moved to its last second. The next row passes 30 June at 00:00:00 and
    // expects 23:59:59.
    row("unknown value keeps the last day", 7, {2024, 5, 31, 10, 15, 0}, june30,
        {2024, 5, 31, 0, 0, 0}, june30);
    row("negative value keeps the last day", -1, {2024, 7, 2, 10, 15, 0}, {2024, 6, 30, 0, 0, 0},
        {2024, 7, 2, 0, 0, 0}, june30);
    // Without an earlier last day, an unknown code gives the current month, as code 0 does.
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
    // dateTo carries the last day from the call before, which computeDateRange reads for the codes
    // that keep it; otherwise it stays default-constructed.
    if (!lastDay.isEmpty())
        dateTo = Date(lastDay[0], lastDay[1], lastDay[2], lastDay[3], lastDay[4], lastDay[5]);
    computeDateRange(dateRange, Date(now[0], now[1], now[2], now[3], now[4], now[5]), dateFrom,
                     dateTo);
    QCOMPARE(fieldsOf(dateFrom), from);
    QCOMPARE(fieldsOf(dateTo), to);
    // The ends are moments in local time: the last one second before the next day.
    QCOMPARE(Date(to[0], to[1], to[2] + 1, 0, 0, 0).totalSeconds() - dateTo.totalSeconds(), 1.0);
}

void TestDateRange::lastDays_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("lastDay");
    QTest::newRow("January") << 2024 << 1 << 31;
    QTest::newRow("February 2024") << 2024 << 2 << 29;
    // 2100 is divisible by 100 but not by 400, so it has no 29 February; 2000 is divisible by 400
    // and has one.
    QTest::newRow("February 2100") << 2100 << 2 << 28;
    QTest::newRow("February 2000") << 2000 << 2 << 29;
    QTest::newRow("April") << 2026 << 4 << 30;
    QTest::newRow("December") << 2026 << 12 << 31;
    // Months outside 1 to 12 wrap into the next or previous year: 13 counts as January and 0 as
    // December, both of 31 days.
    QTest::newRow("month 13 is January") << 2026 << 13 << 31;
    QTest::newRow("month 0 is December") << 2026 << 0 << 31;
}

void TestDateRange::lastDays()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QTEST(lastDayOfMonth(year, month), "lastDay");
}

// The main window's "..." buttons: the picked day becomes one end of the
// period, and the other end moves when the period would be reversed.
void TestDateRange::pickedEnds_data()
{
    QTest::addColumn<bool>("start"); // the first day's button, else the last day's
    QTest::addColumn<Fields>("picked");
    QTest::addColumn<Fields>("from");
    QTest::addColumn<Fields>("to");
    QTest::addColumn<Fields>("newFrom");
    QTest::addColumn<Fields>("newTo");
    const Fields may1{2026, 5, 1, 0, 0, 0};
    const Fields may31{2026, 5, 31, 23, 59, 59};
    // A start inside the period moves only the start, to midnight of the picked day; the time
    // 15:30 is dropped.
    QTest::newRow("start inside the period") << true << Fields{2026, 5, 10, 15, 30, 0} << may1
                                             << may31 << Fields{2026, 5, 10, 0, 0, 0} << may31;
    // A start after the end moves the end to the last second of the start's month: 12 September
    // gives 30 September 23:59:59.
    QTest::newRow("start after the end: end of its month")
        << true << Fields{2026, 9, 12, 8, 0, 0} << may1 << may31 << Fields{2026, 9, 12, 0, 0, 0}
        << Fields{2026, 9, 30, 23, 59, 59};
    QTest::newRow("start after the end in a leap February")
        << true << Fields{2028, 2, 3, 0, 0, 0} << may1 << may31 << Fields{2028, 2, 3, 0, 0, 0}
        << Fields{2028, 2, 29, 23, 59, 59};
    // The start becomes 31 May 00:00, still before the end at 23:59:59, so the end stays.
    QTest::newRow("start on the last day keeps the end")
        << true << Fields{2026, 5, 31, 12, 0, 0} << may1 << may31 << Fields{2026, 5, 31, 0, 0, 0}
        << may31;
    QTest::newRow("end inside the period") << false << Fields{2026, 5, 20, 9, 0, 0} << may1 << may31
                                           << may1 << Fields{2026, 5, 20, 23, 59, 59};
    // An end before the start moves the start to the first of the end's month: 14 March gives 1
    // March 00:00:00.
    QTest::newRow("end before the start: start of its month")
        << false << Fields{2026, 3, 14, 9, 0, 0} << may1 << may31 << Fields{2026, 3, 1, 0, 0, 0}
        << Fields{2026, 3, 14, 23, 59, 59};
    QTest::newRow("end on the first day keeps the start")
        << false << Fields{2026, 5, 1, 0, 0, 0} << may1 << may31 << may1
        << Fields{2026, 5, 1, 23, 59, 59};
}

void TestDateRange::pickedEnds()
{
    QFETCH(bool, start);
    QFETCH(Fields, picked);
    QFETCH(Fields, from);
    QFETCH(Fields, to);
    const auto date = [](const Fields &f) {
        return Date(f[0], f[1], f[2], f[3], f[4], f[5]);
    };
    Date dateFrom = date(from);
    Date dateTo = date(to);
    // The setters get the picked moment as seconds with its time of day, and must keep only its
    // day.
    const double chosen = date(picked).totalSeconds();
    if (start)
        setPeriodStart(chosen, dateFrom, dateTo);
    else
        setPeriodEnd(chosen, dateFrom, dateTo);
    QTEST(fieldsOf(dateFrom), "newFrom");
    QTEST(fieldsOf(dateTo), "newTo");
}

QTEST_GUILESS_MAIN(TestDateRange)
#include "tst_date_range.moc"
