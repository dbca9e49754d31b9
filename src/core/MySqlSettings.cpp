/*
 * Converts between the six stored connection texts, in MySQLsettings order, and named fields, and
 * reads the port's number from its text.
 */
#include "MySqlSettings.h"

#include "Numbers.h"

qint64 MySqlSettings::portNumber() const
{
    return leadingInteger(port);
}

bool MySqlSettings::hasPortInRange() const
{
    const qint64 number = portNumber();
    // "3306abc" gives 3306, and an empty or non-numeric port gives 0, which is out of range.
    return number >= 1 && number <= 65535;
}

MySqlSettings MySqlSettings::fromTexts(const QStringList &texts)
{
    return {texts.value(MySQLServer),   texts.value(MySQLPort),     texts.value(MySQLUser),
            texts.value(MySQLPassword), texts.value(MySQLDatabase), texts.value(MySQLTable)};
}

QStringList MySqlSettings::toTexts() const
{
    return {server, port, user, password, database, table};
}
