#include "DatesAndConnection.h"

qint64 periodOfRow(int selectedRow)
{
    return selectedRow >= 0 ? selectedRow : 0;
}

MySqlSettings typedConnection(const MySqlSettings &fields)
{
    return {fields.server.trimmed(), fields.port.trimmed(),     fields.user.trimmed(),
            fields.password,         fields.database.trimmed(), fields.table.trimmed()};
}
