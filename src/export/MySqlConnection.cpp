#include "MySqlConnection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <mysql.h>

namespace {

QString uniqueName()
{
    static std::atomic<quint64> next{0};
    return QStringLiteral("orvanel-mysql-%1").arg(++next);
}

} // namespace

MySqlConnection::MySqlConnection(const MySqlSettings &settings, int timeoutSeconds)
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
    m_database.setConnectOptions(
        QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(timeoutSeconds));
    if (!m_database.open()) {
        m_error = errorMessage(m_database.lastError());
        return;
    }
    // Qt's driver lets one text carry several statements, so that a user's
    // select could bring others along; every step runs one at a time.
    const QVariant handle = m_database.driver()->handle();
    MYSQL *mysql = qstrcmp(handle.typeName(), QMetaType::fromType<MYSQL *>().name()) == 0
                       ? *static_cast<MYSQL *const *>(handle.constData())
                       : nullptr;
    if (!mysql || mysql_set_server_option(mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0) {
        m_error = mysql ? QString::fromUtf8(mysql_error(mysql))
                        : QStringLiteral("The MySQL client could not be set up.");
        m_database.close();
    }
}

MySqlConnection::~MySqlConnection()
{
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery MySqlConnection::query() const
{
    return QSqlQuery(m_database);
}

QString errorMessage(const QSqlError &error)
{
    const QString text = error.databaseText();
    return text.isEmpty() ? error.driverText() : text;
}

QString exportError(int step, const QString &message)
{
    return QStringLiteral("Export to MySQL error (%1): ").arg(step) + message;
}
