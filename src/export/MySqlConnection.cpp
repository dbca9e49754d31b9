#include "MySqlConnection.h"

#include "Utf8Text.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <atomic>
#include <mysql.h>

namespace {

QString uniqueName()
{
    static std::atomic<quint64> next{0};
    return QStringLiteral("orvanel-mysql-%1").arg(++next);
}

// The server's message for a failed connection: the database text, or the
// driver's when the server sent none.
QString errorMessage(const QSqlError &error)
{
    const QString text = error.databaseText();
    return text.isEmpty() ? error.driverText() : text;
}

MYSQL *nativeHandle(const QSqlDatabase &database)
{
    const QVariant handle = database.driver()->handle();
    return qstrcmp(handle.typeName(), QMetaType::fromType<MYSQL *>().name()) == 0
               ? *static_cast<MYSQL *const *>(handle.constData())
               : nullptr;
}

} // namespace

MySqlConnection::MySqlConnection(const MySqlSettings &settings, const MySqlTimeouts &timeouts)
    : m_name(uniqueName())
{
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
    if (!m_database.isValid()) {
        m_error = errorMessage(m_database.lastError());
        return;
    }
    if (!settings.hasPortInRange()) {
        m_error = QStringLiteral("The port of the MySQL server must be a number from 1 to "
                                 "65535; it reads as %1.")
                      .arg(settings.portNumber());
        return;
    }
    m_database.setHostName(settings.server);
    m_database.setPort(int(settings.portNumber()));
    m_database.setUserName(settings.user);
    m_database.setPassword(settings.password);
    m_database.setDatabaseName(settings.database);
    m_database.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;"
                                                "MYSQL_OPT_READ_TIMEOUT=%2;"
                                                "MYSQL_OPT_WRITE_TIMEOUT=%2")
                                     .arg(timeouts.connect)
                                     .arg(timeouts.readWrite));
    if (!m_database.open()) {
        m_error = errorMessage(m_database.lastError());
        return;
    }
    m_mysql = nativeHandle(m_database);
    if (!m_mysql) {
        m_error = QStringLiteral("The MySQL client could not be set up.");
        m_database.close();
        return;
    }
    // Qt's driver lets one text carry several statements, so that a user's
    // select could bring others along; every step runs one at a time.
    // A table that another session holds would keep a step waiting for the
    // server's default of a day.
    if (mysql_set_server_option(m_mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0 ||
        !run(QStringLiteral("SET SESSION lock_wait_timeout = %1, innodb_lock_wait_timeout = %1")
                 .arg(timeouts.lockWait))) {
        failed();
        m_database.close();
        m_mysql = nullptr;
    }
}

MySqlConnection::~MySqlConnection()
{
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool MySqlConnection::failed()
{
    m_error = utf8Text(mysql_error(m_mysql));
    return false;
}

bool MySqlConnection::run(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_mysql, text.constData(), text.size()) != 0)
        return failed();
    // A statement of the program's own returns no rows; nothing may stay unread.
    mysql_free_result(mysql_store_result(m_mysql));
    return true;
}

bool MySqlConnection::commit()
{
    return mysql_commit(m_mysql) == 0 || failed();
}

bool MySqlConnection::answers()
{
    return mysql_ping(m_mysql) == 0;
}

SqlDialect MySqlConnection::dialect() const
{
    return {mysql_get_server_version(m_mysql), mariadb_connection(m_mysql) != 0,
            !(m_mysql->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES)};
}

QString exportError(int step, const QString &message)
{
    return QStringLiteral("Export to MySQL error (%1): ").arg(step) + message;
}
