#include "TestMySql.h"

#include "MySqlIdentifier.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QtDebug>

namespace TestMySql {

std::optional<MySqlSettings> server()
{
    const auto variable = [](const char *name) {
        return qEnvironmentVariable(name);
    };
    const MySqlSettings settings = MySqlSettings::fromTexts(
        {variable("ORVANEL_TEST_MYSQL_HOST"), variable("ORVANEL_TEST_MYSQL_PORT"),
         variable("ORVANEL_TEST_MYSQL_USER"), variable("ORVANEL_TEST_MYSQL_PASSWORD"),
         variable("ORVANEL_TEST_MYSQL_DATABASE")});
    if (settings.server.isEmpty() || settings.port.isEmpty() || settings.user.isEmpty() ||
        settings.database.isEmpty())
        return std::nullopt;
    return settings;
}

QStringList stepConnections()
{
    QStringList open = QSqlDatabase::connectionNames();
    open.removeIf([](const QString &name) { return name.startsWith(u"test-admin-"); });
    return open;
}

QString closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QString::number(probe.serverPort());
}

} // namespace TestMySql

TestDatabase::TestDatabase(const QString &suffix)
{
    static int count = 0;
    const MySqlSettings settings = TestMySql::server().value();
    m_name = QStringLiteral("%1_%2_%3%4")
                 .arg(settings.database)
                 .arg(QCoreApplication::applicationPid())
                 .arg(++count)
                 .arg(suffix);
    m_connection = QStringLiteral("test-admin-") + m_name;
    m_admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connection);
    m_admin.setHostName(settings.server);
    m_admin.setPort(int(settings.portNumber()));
    m_admin.setUserName(settings.user);
    m_admin.setPassword(settings.password);
    if (!m_admin.open())
        qWarning() << "test admin connection:" << m_admin.lastError().text();
    exec(QStringLiteral("CREATE DATABASE ") + quotedIdentifier(m_name));
    exec(QStringLiteral("USE ") + quotedIdentifier(m_name));
}

TestDatabase::~TestDatabase()
{
    exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quotedIdentifier(m_name));
    m_admin.close();
    m_admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

MySqlSettings TestDatabase::settings(const QString &table) const
{
    MySqlSettings settings = TestMySql::server().value();
    settings.database = m_name;
    settings.table = table;
    return settings;
}

bool TestDatabase::exec(const QString &sql)
{
    QSqlQuery query(m_admin);
    if (query.exec(sql))
        return true;
    qWarning() << "test SQL failed:" << sql << query.lastError().text();
    return false;
}

bool TestDatabase::createTable(const QString &table, const QString &definition)
{
    return exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quotedIdentifier(table), definition));
}

QList<QVariantList> TestDatabase::rows(const QString &sql)
{
    QList<QVariantList> rows;
    QSqlQuery query(m_admin);
    if (!query.exec(sql)) {
        qWarning() << "test SQL failed:" << sql << query.lastError().text();
        return rows;
    }
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row.append(query.value(i));
        rows.append(row);
    }
    return rows;
}

QList<QStringList> TestDatabase::texts(const QString &table, const QStringList &columns,
                                       const QString &orderBy)
{
    // As the server writes them: "1.50", "2024-05-15 16:00:00".
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(QStringLiteral("CAST(%1 AS CHAR)").arg(quotedIdentifier(column)));
    QList<QStringList> texts;
    const QList<QVariantList> read =
        rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                 .arg(quoted.join(u','), quotedIdentifier(table), orderBy));
    for (const QVariantList &row : read) {
        QStringList values;
        for (const QVariant &value : row)
            values.append(value.isNull() ? QStringLiteral("\\N") : value.toString());
        texts.append(values);
    }
    return texts;
}
