#pragma once

#include "Date.h"
#include "EventColumn.h"
#include "MatchEntry.h"
#include "MySqlSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

// The shared state of the program. The lists stay empty until the settings
// have been read; from then on colStatus holds eleven flags, MySQL at least six
// settings and MySQLmatch at least 21 entries.
struct AppState
{
    QString file; // full path of the calendar file shown; empty: none
    qint64 msgOK = 0;
    QList<qint64> colStatus;
    QString decSep;
    // The six connection settings as stored; read and written through mySql().
    // The password among them is the one that the settings file decided
    // (SettingsFile): a typed one reaches it through AppContext.
    QStringList MySQL;
    QStringList MySQLtable;
    // The 21 mapping entries as stored, so that unusual entries are written
    // back byte for byte; read and written through MatchEntry.
    QStringList MySQLmatch;
    qint64 sortCol = 0;
    qint64 dateRange = 0;
    Date dateFrom;
    Date dateTo;

    // The settings file's first line, written back byte for byte as it was read.
    QByteArray prefsFirstLine;

    bool isShown(int column) const { return colStatus.value(column) > 0; }

    MySqlSettings mySql() const { return MySqlSettings::fromTexts(MySQL); }
    void setMySql(const MySqlSettings &settings) { MySQL = settings.toTexts(); }
};
