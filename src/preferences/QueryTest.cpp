#include "QueryTest.h"

#include "MySqlStatement.h"

QString tryQuery(const MySqlSettings &settings, const QString &sql, const MySqlTimeouts &timeouts)
{
    MySqlConnection connection(settings, timeouts);
    if (!connection.isOpen())
        return exportError(1, connection.errorText());
    // As the value lists run it: the text exactly as written, nothing bound.
    MySqlStatement query(connection);
    if (!query.prepare(sql + QStringLiteral(" limit 1")) || !query.execute())
        return QStringLiteral("Query error (1): ") + query.errorText();
    return QStringLiteral("Your SQL-query worked!");
}
