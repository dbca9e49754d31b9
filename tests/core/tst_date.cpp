#include "Date.h"

#include <QTest>

class TestDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void carriesOver_data();
    void carriesOver();
    void settersCarryOver();
    void dayOfWeek_data();
    void dayOfWeek();
    void totalSecondsRoundTrip();
    void daylightSaving();
    void forms();
};

using Fields = std::array<int, 6>;

static Fields fieldsOf(const Date &d)
{
    return {d.year(), d.month(), d.day(), d.hour(), d.minute(), d.second()};
}

void TestDate::carriesOver_data()
{
    QTest::addColumn<QList<int>>("given");
    QTest::addColumn<QList<int>>("expected");
    const auto row = [](const char *name, QList<int> given, QList<int> expected) {
        QTest::newRow(name) << given << expected;
    };
    row("in range", {2024, 5, 15, 9, 30, 0}, {2024, 5, 15, 9, 30, 0});
    row("day 31 of April", {2024, 4, 31, 0, 0, 0}, {2024, 5, 1, 0, 0, 0});
    row("month 13", {2024, 13, 1, 0, 0, 0}, {2025, 1, 1, 0, 0, 0});
    row("day 0 in leap March", {2024, 3, 0, 0, 0, 0}, {2024, 2, 29, 0, 0, 0});
    row("day 0 in common March", {2023, 3, 0, 0, 0, 0}, {2023, 2, 28, 0, 0, 0});
    row("month 0", {2024, 0, 15, 0, 0, 0}, {2023, 12, 15, 0, 0, 0});
    row("month -1", {2024, -1, 15, 0, 0, 0}, {2023, 11, 15, 0, 0, 0});
    row("day 0 of January", {2024, 1, 0, 0, 0, 0}, {2023, 12, 31, 0, 0, 0});
    row("day 32 of December", {2024, 12, 32, 0, 0, 0}, {2025, 1, 1, 0, 0, 0});
    row("day 60 of January", {2024, 1, 60, 0, 0, 0}, {2024, 2, 29, 0, 0, 0});
    row("February 29, 1900", {1900, 2, 29, 0, 0, 0}, {1900, 3, 1, 0, 0, 0});
    row("February 29, 2000", {2000, 2, 29, 0, 0, 0}, {2000, 2, 29, 0, 0, 0});
    row("February 29, 2100", {2100, 2, 29, 0, 0, 0}, {2100, 3, 1, 0, 0, 0});
    row("hour 24", {2024, 1, 31, 24, 0, 0}, {2024, 2, 1, 0, 0, 0});
    row("hour -1", {2024, 1, 1, -1, 0, 0}, {2023, 12, 31, 23, 0, 0});
    row("minute 60", {2024, 1, 1, 10, 60, 0}, {2024, 1, 1, 11, 0, 0});
    row("second -1", {2024, 1, 1, 0, 0, -1}, {2023, 12, 31, 23, 59, 59});
    row("second 3600", {2024, 1, 1, 0, 0, 3600}, {2024, 1, 1, 1, 0, 0});
    row("all zero", {0, 0, 0, 0, 0, 0}, {-1, 11, 30, 0, 0, 0});
}

void TestDate::carriesOver()
{
    QFETCH(QList<int>, given);
    QFETCH(QList<int>, expected);
    const Date d(given[0], given[1], given[2], given[3], given[4], given[5]);
    QVERIFY(!d.isNull());
    const Fields want{expected[0], expected[1], expected[2], expected[3], expected[4], expected[5]};
    QCOMPARE(fieldsOf(d), want);
}

void TestDate::settersCarryOver()
{
    // The last day of a month through month + 1 and day 0, as the period buttons do it.
    Date d(2026, 12, 1);
    d.setMonth(d.month() + 1);
    QCOMPARE(fieldsOf(d), (Fields{2027, 1, 1, 0, 0, 0}));
    d.setDay(d.day() - 1);
    QCOMPARE(fieldsOf(d), (Fields{2026, 12, 31, 0, 0, 0}));
    d.setTime(23, 59, 59);
    QCOMPARE(fieldsOf(d), (Fields{2026, 12, 31, 23, 59, 59}));
    d.setSecond(60);
    QCOMPARE(fieldsOf(d), (Fields{2027, 1, 1, 0, 0, 0}));

    Date leap(2024, 1, 15);
    leap.setMonth(3);
    leap.setDay(0);
    QCOMPARE(fieldsOf(leap), (Fields{2024, 2, 29, 0, 0, 0}));
    leap.setYear(2025);
    QCOMPARE(fieldsOf(leap), (Fields{2025, 3, 1, 0, 0, 0}));

    // Numbers read from a hostile file ("9e99") are bounded, not overflowed.
    const qint64 huge = std::numeric_limits<qint64>::max();
    QCOMPARE(Date(huge, 1, 1).year(), 10000000);
    QCOMPARE(Date(-huge, 1, 1).year(), -10000000);
    const Date wild(2024, huge, -huge, huge, -huge, huge);
    QVERIFY(!wild.isNull());
}

void TestDate::dayOfWeek_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("weekday");
    QTest::newRow("Sunday 2004-02-01") << 2004 << 2 << 1 << 1;
    QTest::newRow("Wednesday 2024-05-01") << 2024 << 5 << 1 << 4;
    QTest::newRow("Saturday 2026-08-01") << 2026 << 8 << 1 << 7;
    QTest::newRow("Friday 1904-01-01") << 1904 << 1 << 1 << 6;
    QTest::newRow("Thursday 2099-12-31") << 2099 << 12 << 31 << 5;
}

void TestDate::dayOfWeek()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, weekday);
    QCOMPARE(Date(year, month, day, 12).dayOfWeek(), weekday);
    QCOMPARE(Date(year, month, day).date().dayOfWeek() % 7 + 1, weekday);
}

void TestDate::totalSecondsRoundTrip()
{
    const Date d(2024, 5, 15, 9, 30, 15);
    Date copy;
    QVERIFY(copy.isNull());
    copy.setTotalSeconds(d.totalSeconds());
    QCOMPARE(fieldsOf(copy), fieldsOf(d));
    QCOMPARE(copy, d);
    QCOMPARE(Date(2024, 5, 15, 10).totalSeconds() - Date(2024, 5, 15, 9).totalSeconds(), 3600.0);

    const Date now = Date::now();
    QVERIFY(!now.isNull());
    QVERIFY(qAbs(now.totalSeconds() - double(QDateTime::currentSecsSinceEpoch())) < 5);
    QCOMPARE(now.date(), QDate::currentDate());
}

void TestDate::daylightSaving()
{
    const QByteArray zone = qgetenv("TZ");
    const double day = Date(2024, 4, 1).totalSeconds() - Date(2024, 3, 31).totalSeconds();
    if (zone == "UTC") {
        QCOMPARE(day, 86400.0);
        QCOMPARE(Date(1970, 1, 1).totalSeconds(), 0.0);
        return;
    }
    if (zone != "Europe/Berlin")
        QSKIP("daylight-saving cases are written for Europe/Berlin");
    // Clocks go from 02:00 to 03:00 on 31 March 2024.
    QCOMPARE(day, 23 * 3600.0);
    const Date gap(2024, 3, 31, 2, 30, 0);
    QCOMPARE(fieldsOf(gap), (Fields{2024, 3, 31, 3, 30, 0}));
    QCOMPARE(gap.totalSeconds(), Date(2024, 3, 31, 3, 30).totalSeconds());
    QCOMPARE(Date(2024, 3, 31, 3, 0).totalSeconds() - Date(2024, 3, 31, 1, 59, 59).totalSeconds(),
             1.0);
    QCOMPARE(Date(1970, 1, 1).totalSeconds(), -3600.0);
    // Setting total seconds reads the local wall-clock time back.
    Date summer;
    summer.setTotalSeconds(Date(2024, 7, 1, 12).totalSeconds());
    QCOMPARE(summer.hour(), 12);
    Date late(2024, 10, 27, 0, 0, 0);
    late.setHour(26);
    QCOMPARE(fieldsOf(late), (Fields{2024, 10, 28, 2, 0, 0}));
}

void TestDate::forms()
{
    const Date d(2024, 5, 15, 9, 30, 0);
    QCOMPARE(d.sqlDate(), QStringLiteral("2024-05-15"));
    QCOMPARE(Date(987, 1, 2).sqlDate(), QStringLiteral("0987-01-02"));

    const QString locale = QLocale::system().name();
    if (locale == QStringLiteral("en_US")) {
        QCOMPARE(d.longDate(), QStringLiteral("Wednesday, May 15, 2024"));
        QCOMPARE(d.abbreviatedDate(), QStringLiteral("May 15, 2024"));
        QCOMPARE(Date(2024, 9, 3).abbreviatedDate(), QStringLiteral("Sep 3, 2024"));
        QCOMPARE(d.shortTime(), QStringLiteral("9:30 AM"));
    } else if (locale == QStringLiteral("de_DE")) {
        QCOMPARE(d.longDate(), QStringLiteral("Mittwoch, 15. Mai 2024"));
        QCOMPARE(Date(2024, 3, 7).abbreviatedDate(), QStringLiteral("7. März 2024"));
        QCOMPARE(Date(2024, 9, 3).abbreviatedDate(), QStringLiteral("3. Sept. 2024"));
        QCOMPARE(d.shortTime(), QStringLiteral("09:30"));
    } else {
        QCOMPARE(locale, QStringLiteral("C"));
        QCOMPARE(d.longDate(), QStringLiteral("Wednesday, 15 May 2024"));
        QCOMPARE(d.abbreviatedDate(), QStringLiteral("15 May 2024"));
        QCOMPARE(Date(2024, 9, 3).abbreviatedDate(), QStringLiteral("3 Sep 2024"));
        QCOMPARE(d.shortTime(), QStringLiteral("09:30"));
    }
}

QTEST_GUILESS_MAIN(TestDate)
#include "tst_date.moc"
