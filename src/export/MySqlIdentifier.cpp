#include "MySqlIdentifier.h"

QString quotedIdentifier(QStringView name)
{
    QString quoted;
    quoted.reserve(name.size() + 2);
    quoted += u'`';
    for (const QChar c : name) {
        if (c == u'`')
            quoted += u'`';
        quoted += c;
    }
    quoted += u'`';
    return quoted;
}
