#pragma once

#include "Date.h"

#include <QList>
#include <QString>
#include <QStringList>

// Index of an event's columns, shared by the show flags, the list, the
// settings file and the first eleven mapping entries.
enum EventColumn : int {
    LineNo,
    FromDate,
    StartAt,
    ToDate,
    EndAt,
    Summary,
    Categories,
    Description,
    Location,
    Attendees,
    Hours,
};
constexpr int EventColumnCount = 11;

// Positions in App.MySQL.
enum MySQLsettings : int {
    MySQLServer,
    MySQLPort,
    MySQLUser,
    MySQLPassword,
    MySQLDatabase,
    MySQLTable,
};
constexpr int MySQLsettingsCount = 6;
constexpr int MySQLmatchCount = 21;

// The shared state of the program. The lists stay empty until the settings
// have been read; from then on colStatus holds eleven flags, MySQL at least six
// settings and MySQLmatch at least 21 entries.
struct AppState
{
    QString file; // full path of the calendar file shown; empty: none
    qint64 msgOK = 0;
    QList<qint64> colStatus;
    QString decSep;
    QStringList MySQL;
    QStringList MySQLtable;
    QStringList MySQLmatch;
    qint64 sortCol = 0;
    qint64 dateRange = 0;
    Date dateFrom;
    Date dateTo;

    // The settings file's first line, written back as it was read.
    QString prefsFirstLine;
    // Whether MySQL[MySQLPassword] is the password to keep in the credential
    // store: false while the store could not be read, so that writing the
    // settings cannot erase a password that it still holds.
    bool passwordKnown = false;

    bool isShown(int column) const { return colStatus.value(column) > 0; }
};
