#pragma once

#include "MySqlConnection.h"

#include <QString>

// Tries an extra field's select once on the server: `sql` with " limit 1"
// appended, run as one statement on a connection of its own from `settings`
// (the table setting is not used). Returns the message to show: whether the
// connection failed, the server refused the statement or it worked.
QString tryQuery(const MySqlSettings &settings, const QString &sql,
                 const MySqlTimeouts &timeouts = {});
