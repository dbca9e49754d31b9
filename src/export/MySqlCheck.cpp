#include "MySqlCheck.h"

#include "MySqlIdentifier.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The first setting that is missing, as the prompt to show; empty when all are there.
QString missingSetting(const MySqlSettings &settings)
{
    if (settings.server.isEmpty())
        return QStringLiteral("Please enter a server IP or domain name.");
    if (!settings.hasPortInRange())
        return QStringLiteral("Please enter the port number of the MySQL server.");
    if (settings.user.isEmpty())
        return QStringLiteral("Please enter a username.");
    if (settings.password.isEmpty())
        return QStringLiteral("Please enter the user's password.");
    if (settings.database.isEmpty())
        return QStringLiteral("Please enter the name of an existing database.");
    if (settings.table.isEmpty())
        return QStringLiteral("Please enter the name of an existing table.");
    return {};
}

} // namespace

QString checkMySql(const MySqlSettings &settings, bool getColumns, QStringList &columns,
                   int timeoutSeconds)
{
    if (QString prompt = missingSetting(settings); !prompt.isEmpty())
        return prompt;

    MySqlConnection connection(settings, timeoutSeconds);
    if (!connection.isOpen())
        return connection.errorText();

    QSqlQuery query = connection.query();
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + quotedIdentifier(settings.table)))
        return errorMessage(query.lastError());
    if (!getColumns)
        return {};

    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT column_name, column_type FROM "
                                      "information_schema.columns WHERE table_schema = ? AND "
                                      "table_name = ? AND column_key <> 'PRI' "
                                      "ORDER BY ordinal_position")))
        return QStringLiteral("Error getting column names: ") + errorMessage(query.lastError());
    query.addBindValue(settings.database);
    query.addBindValue(settings.table);
    if (!query.exec())
        return QStringLiteral("Error getting column names: ") + errorMessage(query.lastError());
    QStringList read;
    while (query.next())
        read.append(query.value(0).toString() + QStringLiteral(" (") + query.value(1).toString() +
                    u')');
    columns = std::move(read);
    return {};
}
