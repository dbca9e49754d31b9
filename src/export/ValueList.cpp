#include "ValueList.h"

#include "MatchEntry.h"
#include "MySqlConnection.h"
#include "SqlSelect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString idSeparator = QStringLiteral(" - ");

// A field as text. A NULL, and a field that the select does not return, are
// the empty text (a null number would read as "0").
QString fieldText(const QSqlQuery &query, int field)
{
    if (field < 0)
        return {};
    const QVariant value = query.value(field);
    return value.isNull() ? QString() : value.toString();
}

// The description and the static value or select of an extra field: a field
// without a description is not in use and offers nothing.
QString takeEntry(ValueListFill &fill, const QString &entryText)
{
    const MatchEntry entry = MatchEntry::parse(entryText);
    fill.description = entry.description();
    if (!fill.description.isEmpty())
        return entry.data();
    fill.inUse = false;
    fill.description = QStringLiteral("No data");
    return {};
}

} // namespace

ValueListFill fillValueList(int list, const QString &entryText, const MySqlSettings &settings,
                            const PlaceholderIds &ids)
{
    ValueListFill fill;
    MySqlConnection connection(settings);
    if (!connection.isOpen()) {
        fill.message = exportError(list, connection.errorText());
        return fill;
    }
    fill.connected = true;
    const QString data = takeEntry(fill, entryText);
    if (!isSqlSelect(data)) {
        if (!data.isEmpty())
            fill.rows = {data};
        return fill;
    }

    // Only the ids of the lists above are bound; nothing is spliced into the text.
    const BoundSelect select = list == 1 ? BoundSelect{data + QStringLiteral(" limit 500"), {}}
                                         : bindPlaceholders(data, ids);
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // Decimals as the server writes them, not rounded through a double.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ran = query.prepare(select.sql);
    if (ran) {
        for (const QString &value : select.values)
            query.addBindValue(value);
        ran = query.exec();
    }
    if (!ran) {
        fill.message =
            QStringLiteral("Error getting data %1: ").arg(list) + errorMessage(query.lastError());
        return fill;
    }
    const QSqlRecord fields = query.record();
    const int id = fields.indexOf(QStringLiteral("id"));
    const int text = fields.indexOf(QStringLiteral("text"));
    while (query.next())
        fill.rows.append(valueRowText(list, fieldText(query, id), fieldText(query, text)));
    return fill;
}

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
