#pragma once

#include <QString>
#include <QStringView>

// A table or column name as one MySQL identifier: in back-ticks, a back-tick
// inside it doubled. "db.t" stays one name. The driver's escapeIdentifier
// must not be used instead: it leaves an inner back-tick single, so a name
// could end the identifier and go on as SQL.
QString quotedIdentifier(QStringView name);
