#pragma once

#include "Date.h"

#include <QList>
#include <QString>

// What one rebuild lists: the events of `file` inside the period, in the
// shown columns; `separator` is the decimal mark of the "Hours" cells.
struct ListRequest
{
    QString file; // empty: no current file
    QList<qint64> colStatus;
    Date dateFrom;
    Date dateTo;
    QString separator;

    // Every column, the whole span of years the program offers, ",".
    static ListRequest everything(const QString &file);
};
