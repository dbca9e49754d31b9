#include "QueryTest.h"

#include "MySqlConnection.h"

#include <QSqlError>
#include <QSqlQuery>

QString tryQuery(const MySqlSettings &settings, const QString &sql)
{
    const MySqlConnection connection(settings);
    if (!connection.isOpen())
        return exportError(1, connection.errorText());
    QSqlQuery query = connection.query();
    if (!query.exec(sql + QStringLiteral(" limit 1")))
        return QStringLiteral("Query error (1): ") + errorMessage(query.lastError());
    return QStringLiteral("Your SQL-query worked!");
}
