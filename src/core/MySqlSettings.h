#pragma once

#include <QString>
#include <QStringList>

// Positions of the six connection settings in the state's stored texts
// (AppState::MySQL) and in the settings file's [mysql] section.
enum MySQLsettings : int
{
    MySQLServer,
    MySQLPort,
    MySQLUser,
    MySQLPassword,
    MySQLDatabase,
    MySQLTable,
};
constexpr int MySQLsettingsCount = 6;

// The MySQL connection settings by name. The state keeps them as the six
// stored texts; this is how the program reads and writes them.
struct MySqlSettings
{
    QString server; // IP address or domain name
    QString port;
    QString user;
    QString password;
    QString database;
    QString table;

    // The port as the connection takes it: the leading number, cut toward zero.
    qint64 portNumber() const;
    // Whether portNumber() is a port that may be tried: 1 to 65535.
    bool hasPortInRange() const;

    // From the stored texts; missing ones are empty.
    static MySqlSettings fromTexts(const QStringList &texts);
    QStringList toTexts() const;

    friend bool operator==(const MySqlSettings &, const MySqlSettings &) = default;
};
