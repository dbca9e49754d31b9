#pragma once

#include "MySqlConnection.h"

#include <QString>
#include <QStringList>

// The connection and table check: the six settings filled in (the port from
// 1 to 65535), a connection, the table's row count and, with `getColumns`,
// its columns other than primary-key columns in their order, each as
// "name (type)". Returns the empty text for success, else the text to show.
// `columns` is replaced only by a successful column read.
QString checkMySql(const MySqlSettings &settings, bool getColumns, QStringList &columns,
                   const MySqlTimeouts &timeouts = {});
