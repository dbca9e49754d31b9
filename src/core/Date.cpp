#include "Date.h"

#include "Numbers.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 secondsPerDay = 86400;

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 of a proleptic Gregorian date (astronomical years).
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(qint64 z, qint64 &y, int &m, int &d)
{
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

constexpr qint64 unixEpochJulianDay = 2440588;

// How local time runs on one day: the epoch of its midnight and whether the
// zone's offset stays the same all day. Looked up once per day, since the
// system's conversion is slow and a calendar holds many dates of few days.
struct ZoneDay
{
    qint64 midnight = 0;
    bool regular = false;
};

ZoneDay zoneDay(qint64 days)
{
    static QHash<qint64, ZoneDay> cache;
    const auto found = cache.constFind(days);
    if (found != cache.constEnd())
        return *found;
    const QDate date = QDate::fromJulianDay(days + unixEpochJulianDay);
    const QDateTime start(date, QTime(0, 0), Qt::LocalTime);
    const QDateTime end(date, QTime(23, 59, 59), Qt::LocalTime);
    ZoneDay day;
    day.regular = start.isValid() && end.isValid() && start.time() == QTime(0, 0) &&
                  start.offsetFromUtc() == end.offsetFromUtc();
    day.midnight = days * secondsPerDay - start.offsetFromUtc();
    cache.insert(days, day);
    return day;
}

QLocale systemLocale()
{
    return QLocale::system();
}

} // namespace

Date::Date(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second)
{
    assign(year, month, day, hour, minute, second);
}

Date Date::now()
{
    Date date;
    date.setFromEpoch(QDateTime::currentSecsSinceEpoch());
    return date;
}

Date Date::fromTotalSeconds(double seconds)
{
    Date date;
    date.setTotalSeconds(seconds);
    return date;
}

void Date::assign(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second)
{
    // Fields come from untrusted text ("9e99" is a number); bounded fields keep
    // the arithmetic below from overflowing.
    constexpr qint64 yearLimit = 10'000'000;
    constexpr qint64 fieldLimit = 1'000'000'000;
    year = std::clamp(year, -yearLimit, yearLimit);
    month = std::clamp(month, -fieldLimit, fieldLimit);
    day = std::clamp(day, -fieldLimit, fieldLimit);
    hour = std::clamp(hour, -fieldLimit, fieldLimit);
    minute = std::clamp(minute, -fieldLimit, fieldLimit);
    second = std::clamp(second, -fieldLimit, fieldLimit);
    const qint64 months = year * 12 + (month - 1);
    const qint64 secondsOfDay = hour * 3600 + minute * 60 + second;
    const qint64 days = daysFromCivil(floorDiv(months, 12), floorMod(months, 12) + 1, 1) +
                        (day - 1) + floorDiv(secondsOfDay, secondsPerDay);
    const qint64 clock = floorMod(secondsOfDay, secondsPerDay);

    const ZoneDay zone = zoneDay(days);
    if (!zone.regular) {
        const QDateTime local(QDate::fromJulianDay(days + unixEpochJulianDay),
                              QTime(0, 0).addSecs(int(clock)), Qt::LocalTime);
        setFromEpoch(local.toSecsSinceEpoch());
        return;
    }
    qint64 y = 0;
    civilFromDays(days, y, m_month, m_day);
    m_year = int(y);
    m_hour = int(clock / 3600);
    m_minute = int(clock / 60 % 60);
    m_second = int(clock % 60);
    m_total = double(zone.midnight + clock);
    m_null = false;
}

void Date::setFromEpoch(qint64 seconds)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    const qint64 wallClock = seconds + local.offsetFromUtc();
    const qint64 days = floorDiv(wallClock, secondsPerDay);
    const qint64 clock = floorMod(wallClock, secondsPerDay);
    qint64 y = 0;
    civilFromDays(days, y, m_month, m_day);
    m_year = int(y);
    m_hour = int(clock / 3600);
    m_minute = int(clock / 60 % 60);
    m_second = int(clock % 60);
    m_total = double(seconds);
    m_null = false;
}

void Date::setTotalSeconds(double seconds)
{
    setFromEpoch(qint64(std::floor(seconds)));
    m_total = seconds;
}

void Date::setYear(qint64 year)
{
    assign(year, m_month, m_day, m_hour, m_minute, m_second);
}

void Date::setMonth(qint64 month)
{
    assign(m_year, month, m_day, m_hour, m_minute, m_second);
}

void Date::setDay(qint64 day)
{
    assign(m_year, m_month, day, m_hour, m_minute, m_second);
}

void Date::setHour(qint64 hour)
{
    assign(m_year, m_month, m_day, hour, m_minute, m_second);
}

void Date::setMinute(qint64 minute)
{
    assign(m_year, m_month, m_day, m_hour, minute, m_second);
}

void Date::setSecond(qint64 second)
{
    assign(m_year, m_month, m_day, m_hour, m_minute, second);
}

void Date::setTime(int hour, int minute, int second)
{
    assign(m_year, m_month, m_day, hour, minute, second);
}

int Date::dayOfWeek() const
{
    return int(floorMod(daysFromCivil(m_year, m_month, m_day) + 4, 7)) + 1;
}

QDate Date::date() const
{
    return QDate::fromJulianDay(daysFromCivil(m_year, m_month, m_day) + unixEpochJulianDay);
}

QString Date::sqlDate() const
{
    return zeroPadded(m_year, 4) + u'-' + zeroPadded(m_month, 2) + u'-' + zeroPadded(m_day, 2);
}

QString Date::longDate(QDate date)
{
    return systemLocale().toString(date, QLocale::LongFormat);
}

QString Date::abbreviatedDate(QDate date)
{
    // The locale's medium form: its long form without the weekday and with the
    // abbreviated month name.
    static const QRegularExpression weekday(QStringLiteral("\\s*[,]?\\s*dddd[,.]?\\s*"));
    const QLocale locale = systemLocale();
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    pattern.replace(weekday, QStringLiteral(" "));
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, pattern.trimmed());
}

QString Date::shortTime(int hour, int minute, int second)
{
    // Hours and minutes: some locales (C among them) put seconds into their
    // short form.
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    const QLocale locale = systemLocale();
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    pattern.remove(seconds);
    return locale.toString(QTime(hour, minute, second), pattern);
}
