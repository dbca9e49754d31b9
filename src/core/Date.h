#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// A date and time of day in the local time zone. Fields given or set outside
// their range carry over into the larger fields, upwards and downwards: day 31
// of a 30-day month is the 1st of the next month, month 13 is January of the
// next year, day 0 is the last day of the month before. A time that falls into
// a daylight-saving gap moves forward by the gap. Years are counted
// astronomically (the year before 1 is 0).
class Date
{
public:
    Date() = default; // no date
    Date(qint64 year, qint64 month, qint64 day, qint64 hour = 0, qint64 minute = 0,
         qint64 second = 0);
    static Date now();
    static Date fromTotalSeconds(double seconds);

    bool isNull() const { return m_null; }

    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }
    void setYear(qint64 year);
    void setMonth(qint64 month);
    void setDay(qint64 day);
    void setHour(qint64 hour);
    void setMinute(qint64 minute);
    void setSecond(qint64 second);
    void setTime(int hour, int minute, int second);

    // 1 Sunday to 7 Saturday.
    int dayOfWeek() const;

    // Seconds since 1970-01-01 00:00:00 UTC; the measure used to copy and compare dates.
    double totalSeconds() const { return m_total; }
    void setTotalSeconds(double seconds);

    QDate date() const;

    QString longDate() const { return longDate(date()); }
    QString abbreviatedDate() const { return abbreviatedDate(date()); }
    QString shortTime() const { return shortTime(m_hour, m_minute, m_second); }
    QString sqlDate() const;

    // The system's forms, for callers that cache them by day or by time.
    static QString longDate(QDate date);
    static QString abbreviatedDate(QDate date);
    static QString shortTime(int hour, int minute, int second);

    friend bool operator==(const Date &a, const Date &b)
    {
        return a.m_null == b.m_null && a.m_total == b.m_total;
    }

private:
    void assign(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second);
    void setFromEpoch(qint64 seconds);

    double m_total = 0;
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    bool m_null = true;
};
