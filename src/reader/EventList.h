#pragma once

#include "AppState.h"
#include "Date.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

// Heading and default width (points) of each EventColumn.
QString columnHeading(int column);
int defaultColumnWidth(int column);

// The kept lines of the file read last (the program's App.calLines and
// App.filesv): its lines unfolded and trimmed, as UTF-8 in one buffer.
class CalendarCache
{
public:
    // Makes the kept lines those of `path`. The file is read only when its
    // path, size or modification time differ from those of the lines kept;
    // a file that cannot be read leaves the cache as it was and gives false.
    bool load(const QString &path);

    const QString &filesv() const { return m_filesv; }
    qsizetype lineCount() const;
    QByteArrayView line(qsizetype index) const;

private:
    // Implementation's choice; lines live in one buffer.
    QString m_filesv;
};

// What one rebuild hands to the window: headings, finished rows, widths and
// title. Rows hold the shown columns only, in EventColumn order.
class EventList
{
public:
    QStringList headings;     // of the shown columns
    QList<int> columns;       // the EventColumn of each list column
    bool hasFile = false;     // false: no current file, or it could not be read
    QString widthsText;       // "56,72,..." of the shown columns; empty without a file
    int totalWidth = 70;      // 70 plus the shown widths
    QString title;            // the file's name with its extension

    qsizetype rowCount() const;
    QString cell(qsizetype row, int listColumn) const;
    // The value a cell sorts by where its text would sort wrongly: the running
    // number, start or end moment in total seconds, the hours. NaN for text
    // columns and empty cells.
    double sortNumber(qsizetype row, int listColumn) const;
};

// The list of the events of `file` inside the period, as App.ProcessFile
// shows it. `separator` is the decimal mark of the "Hours" cells.
struct ListRequest
{
    QString file; // empty: no current file
    QList<qint64> colStatus;
    Date dateFrom;
    Date dateTo;
    QString separator;
};
EventList buildEventList(const ListRequest &request, CalendarCache &cache);

// The default period `dateRange` (0-4) as its first and last moment on the
// day `now`: dateFrom at 00:00:00, dateTo at 23:59:59.
void computeDateRange(qint64 dateRange, const Date &now, Date &dateFrom, Date &dateTo);
