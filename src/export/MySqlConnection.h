#pragma once

#include "MySqlSettings.h"
#include "SqlDialect.h"

#include <QSqlDatabase>
#include <QString>

struct st_mysql;

// How long a database step waits for the server, in seconds. The program
// uses these values; tests shorten them.
struct MySqlTimeouts
{
    // Connecting, up to the server's greeting and the login.
    int connect = 10;
    // A table or row that another session holds: the session's
    // lock_wait_timeout and innodb_lock_wait_timeout.
    int lockWait = 10;
    // Each read of an answer and each write of a statement, so that a server
    // that stops answering ends the step with the connection's message.
    int readWrite = 30;
};

// One database step's own connection to the MySQL server of the settings.
// Opened on construction under a name no other connection has; closed and
// removed from Qt's list of connections on destruction, on every path.
// Statements (MySqlStatement) must be destroyed first: declare them after
// the connection.
//
//     MySqlConnection connection(settings);
//     if (!connection.isOpen())
//         return connection.errorText();
//     MySqlStatement select(connection);
//     select.prepare("SELECT ... WHERE a = ?");
//     select.execute({value}); // every value bound, never spliced
class MySqlConnection
{
public:
    // Host, port, user, password and database of `settings`; the table is
    // not part of it. A port outside 1-65535 is never tried: the driver would
    // take 0 or a negative port for its default port.
    explicit MySqlConnection(const MySqlSettings &settings, const MySqlTimeouts &timeouts = {});
    ~MySqlConnection();
    MySqlConnection(const MySqlConnection &) = delete;
    MySqlConnection &operator=(const MySqlConnection &) = delete;

    bool isOpen() const { return m_database.isOpen(); }
    // Why it did not open, or why the last run() or commit() failed: the
    // client's or server's message.
    const QString &errorText() const { return m_error; }

    // Runs one statement of the program's own that returns no rows.
    bool run(const QString &sql);
    bool commit();
    // Whether the server still answers; false once the connection is lost.
    bool answers();
    // How the server reads a statement's text: its kind and version, and
    // whether NO_BACKSLASH_ESCAPES is in its sql_mode.
    SqlDialect dialect() const;

    QSqlDatabase &database() { return m_database; }
    st_mysql *handle() const { return m_mysql; }

private:
    bool failed();

    QString m_name;
    QSqlDatabase m_database;
    st_mysql *m_mysql = nullptr;
    QString m_error;
};

// "Export to MySQL error (step): message", as the export's steps tell a failure.
QString exportError(int step, const QString &message);
