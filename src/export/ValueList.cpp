#include "ValueList.h"

#include "MatchEntry.h"
#include "MySqlStatement.h"
#include "SqlSelect.h"

namespace {

const QString idSeparator = QStringLiteral(" - ");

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

// Why the current row of `query` cannot be a row of the list, or the empty
// text: an id or text that is not UTF-8 would reach the menu, the selects
// bound on it, the settings and the table with its bytes replaced.
QString notText(const MySqlStatement &query, int id, int text, qsizetype row)
{
    for (const auto &[field, name] : {std::pair(id, "id"), std::pair(text, "text")}) {
        if (!query.isUtf8(field))
            return QStringLiteral("The %1 in row %2 of the result is not UTF-8 text; select it "
                                  "as text, for instance with hex(column).")
                .arg(QLatin1StringView(name))
                .arg(row);
    }
    return {};
}

} // namespace

ValueListFill fillValueList(int list, const QString &entryText, const MySqlSettings &settings,
                            const PlaceholderIds &ids, const MySqlTimeouts &timeouts)
{
    ValueListFill fill;
    MySqlConnection connection(settings, timeouts);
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

    // Only the ids of the lists above are bound; nothing is spliced into the
    // text, and the text goes to the server as the user wrote it.
    const BoundSelect select = list == 1 ? BoundSelect{data + QStringLiteral(" limit 500"), {}}
                                         : bindPlaceholders(data, ids, connection.dialect());
    MySqlStatement query(connection);
    QString refusal;
    if (query.prepare(select.sql) &&
        query.execute(QVariantList(select.values.begin(), select.values.end()))) {
        // A NULL, and a field that the select does not return, are the empty text.
        const int id = query.fieldIndex(QStringLiteral("id"));
        const int text = query.fieldIndex(QStringLiteral("text"));
        while (query.next()) {
            refusal = notText(query, id, text, fill.rows.size() + 1);
            if (!refusal.isEmpty())
                break;
            fill.rows.append(valueRowText(list, query.text(id), query.text(text)));
        }
    }
    // Whether preparing, running or fetching failed: the list offers nothing.
    if (!query.errorText().isEmpty())
        refusal = query.errorText();
    if (!refusal.isEmpty()) {
        fill.rows.clear();
        fill.message = QStringLiteral("Error getting data %1: ").arg(list) + refusal;
    }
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
