#include "SqlSelect.h"

#include <QString>

bool hasSelectPrefix(QStringView data)
{
    return data.left(7).toString().toLower() == u"select ";
}

bool isSqlSelect(QStringView data)
{
    return hasSelectPrefix(data) && data.contains(u" from ", Qt::CaseInsensitive) &&
           data.size() >= 15;
}
