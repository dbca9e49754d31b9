#pragma once

#include "MySqlSettings.h"

#include <QSqlDatabase>
#include <QString>

class QSqlError;
class QSqlQuery;

// One database step's own connection to the MySQL server of the settings.
// Opened on construction under a name no other connection has; closed and
// removed from Qt's list of connections on destruction, on every path.
// Queries must be destroyed first: declare them after the connection.
//
//     MySqlConnection connection(settings);
//     if (!connection.isOpen())
//         return connection.errorText();
//     QSqlQuery query = connection.query();
//     query.prepare("SELECT ... WHERE a = ?");
//     query.addBindValue(value); // every value bound, never spliced
class MySqlConnection
{
public:
    // A server that never answers ends the attempt after this many seconds.
    static constexpr int connectTimeout = 10;

    // Host, port, user, password and database of `settings`; the table is
    // not part of it. A port outside 1-65535 is never tried: the driver would
    // take 0 or a negative port for its default port.
    explicit MySqlConnection(const MySqlSettings &settings, int timeoutSeconds = connectTimeout);
    ~MySqlConnection();
    MySqlConnection(const MySqlConnection &) = delete;
    MySqlConnection &operator=(const MySqlConnection &) = delete;

    bool isOpen() const { return m_database.isOpen(); }
    // Why it did not open: the client's or server's message.
    const QString &errorText() const { return m_error; }

    // A query on this connection.
    QSqlQuery query() const;
    QSqlDatabase &database() { return m_database; }

private:
    QString m_name;
    QSqlDatabase m_database;
    QString m_error;
};

// The server's message for a failed query or connection: the database text,
// or the driver's when the server sent none.
QString errorMessage(const QSqlError &error);

// "Export to MySQL error (step): message", as the export's steps tell a failure.
QString exportError(int step, const QString &message);
