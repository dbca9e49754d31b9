#include "ValueList.h"

namespace {

const QString idSeparator = QStringLiteral(" - ");

} // namespace

QString valueRowText(int list, const QString &id, const QString &text)
{
    if (list > 1 && text.isEmpty())
        return id;
    return id + idSeparator + text;
}

QString rowId(QStringView rowText)
{
    const qsizetype separator = rowText.indexOf(idSeparator);
    return (separator < 0 ? rowText : rowText.left(separator)).trimmed().toString();
}
