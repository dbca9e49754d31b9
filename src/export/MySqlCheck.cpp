#include "MySqlCheck.h"

#include "MySqlIdentifier.h"
#include "MySqlStatement.h"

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
                   const MySqlTimeouts &timeouts)
{
    if (QString prompt = missingSetting(settings); !prompt.isEmpty())
        return prompt;

    MySqlConnection connection(settings, timeouts);
    if (!connection.isOpen())
        return connection.errorText();

    MySqlStatement count(connection);
    if (!count.prepare(QStringLiteral("SELECT COUNT(*) FROM ") +
                       quotedIdentifier(settings.table)) ||
        !count.execute())
        return count.errorText();
    if (!getColumns)
        return {};

    MySqlStatement read(connection);
    QStringList names;
    if (read.prepare(QStringLiteral("SELECT column_name, column_type FROM "
                                    "information_schema.columns WHERE table_schema = ? AND "
                                    "table_name = ? AND column_key <> 'PRI' "
                                    "ORDER BY ordinal_position")) &&
        read.execute({settings.database, settings.table})) {
        while (read.next())
            names.append(read.text(0) + QStringLiteral(" (") + read.text(1) + u')');
    }
    // Whether preparing, running or fetching failed.
    if (!read.errorText().isEmpty())
        return QStringLiteral("Error getting column names: ") + read.errorText();
    columns = std::move(names);
    return {};
}
