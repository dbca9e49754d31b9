#include "MySqlExport.h"

#include "Date.h"
#include "EventColumn.h"
#include "ListRole.h"
#include "MatchEntry.h"
#include "MySqlIdentifier.h"
#include "Numbers.h"

#include <QAbstractItemModel>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A text for binding: the driver binds a null QString as NULL.
QVariant sqlText(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// Whether the server undid the whole transaction with this failure, not
// only the failing statement.
bool undidTransaction(const QSqlError &error, const MySqlConnection &connection)
{
    const QString code = error.nativeErrorCode();
    if (code == u"1213") // deadlock
        return true;
    if (code != u"1205") // lock wait time-out: undoes all only when the server is set so
        return false;
    QSqlQuery setting = connection.query();
    return setting.exec(QStringLiteral("SELECT @@innodb_rollback_on_timeout")) && setting.next() &&
           setting.value(0).toInt() == 1;
}

// "YYYY-MM-DD HH:MM:00" of a moment given as Date::totalSeconds.
QString sqlMinute(double totalSeconds)
{
    const Date moment = Date::fromTotalSeconds(totalSeconds);
    return moment.sqlDate() + u' ' + zeroPadded(moment.hour(), 2) + u':' +
           zeroPadded(moment.minute(), 2) + QStringLiteral(":00");
}

QString noRowKept(const QString &message)
{
    return exportError(2, message + (message.endsWith(u'.') ? QString() : QStringLiteral(".")) +
                              QStringLiteral(" No row was kept."));
}

} // namespace

QString checkShownColumns(const QStringList &mapping, const QList<qint64> &colStatus)
{
    for (int column = 0; column < EventColumnCount; ++column) {
        if (MatchEntry::parse(mapping.value(column)).isMapped() && colStatus.value(column) <= 0)
            return exportError(0, QStringLiteral("not all columns for export are selected in "
                                                 "the data window."));
    }
    return {};
}

MySqlRows::MySqlRows(const QStringList &mapping, const QAbstractItemModel &list)
    : m_list(list), m_hundredths(usesImplicitDecimals(mapping))
{
    for (int listColumn = 0; listColumn < list.columnCount(); ++listColumn) {
        const QVariant shows = list.headerData(listColumn, Qt::Horizontal, EventColumnRole);
        const int eventColumn = shows.isValid() ? shows.toInt() : -1;
        if (eventColumn < 0 || eventColumn >= EventColumnCount)
            continue;
        const MatchEntry entry = MatchEntry::parse(mapping.value(eventColumn));
        if (!entry.isMapped())
            continue;
        const Kind kind = eventColumn == StartAt || eventColumn == EndAt ? Kind::Moment
                          : eventColumn == Hours                         ? Kind::Hours
                                                                         : Kind::Text;
        m_sources[columnIndex(entry.columnName())].sources.append({listColumn, kind});
    }
    if (m_columns.isEmpty())
        return;

    // The unit and the chosen values replace what a column had, keeping its place.
    const auto fix = [this](const QString &name, const QString &value) {
        Column &column = m_sources[columnIndex(name)];
        column.sources.clear();
        column.fixed = value;
    };
    const MatchEntry unit = MatchEntry::parse(mapping.value(MatchHoursUnit));
    if (unit.isMapped())
        fix(unit.columnName(), unit.unit());
    for (int index = MatchExtraField1; index <= MatchExtraField3; ++index) {
        const MatchEntry field = MatchEntry::parse(mapping.value(index));
        // Without a column name every insert would fail.
        if (field.hasChosenValue() && !field.columnName().isEmpty())
            fix(field.columnName(), field.chosenValue());
    }
}

int MySqlRows::columnIndex(const QString &name)
{
    const qsizetype found = m_columns.indexOf(name);
    if (found >= 0)
        return int(found);
    m_columns.append(name);
    m_sources.append(Column());
    return int(m_columns.size() - 1);
}

int MySqlRows::rowCount() const
{
    return m_list.rowCount();
}

std::optional<QString> MySqlRows::cellValue(int row, const Source &source) const
{
    const QModelIndex index = m_list.index(row, source.listColumn);
    switch (source.kind) {
    case Kind::Moment: {
        const QVariant moment = m_list.data(index, MomentRole);
        if (!moment.isValid())
            return std::nullopt;
        return sqlMinute(moment.toDouble());
    }
    case Kind::Hours: {
        const QVariant hours = m_list.data(index, HoursRole);
        if (!hours.isValid())
            return std::nullopt;
        // Hundredths as a whole number: 0.57 hours is 57, not 56.99999999999999.
        return m_hundredths ? QString::number(qRound64(hours.toDouble() * 100))
                            : twoDecimals(hours.toDouble());
    }
    case Kind::Text:
        break;
    }
    return m_list.data(index, Qt::DisplayRole).toString();
}

QVariantList MySqlRows::values(int row) const
{
    QVariantList values;
    values.reserve(m_sources.size());
    for (const Column &column : m_sources) {
        if (column.fixed) {
            values.append(sqlText(*column.fixed));
            continue;
        }
        // Texts of one column are joined with " | "; an empty one adds nothing.
        std::optional<QString> joined;
        for (const Source &source : column.sources) {
            const std::optional<QString> value = cellValue(row, source);
            if (!value)
                continue;
            if (joined && !joined->isEmpty() && !value->isEmpty())
                *joined += QStringLiteral(" | ") + *value;
            else
                joined = joined.value_or(QString()) + *value;
        }
        values.append(joined ? sqlText(*joined) : QVariant());
    }
    return values;
}

QString MySqlRows::insertStatement(const QString &table) const
{
    QStringList names;
    QStringList placeholders;
    for (const QString &name : m_columns) {
        names.append(quotedIdentifier(name));
        placeholders.append(QStringLiteral("?"));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quotedIdentifier(table), names.join(QStringLiteral(", ")),
             placeholders.join(QStringLiteral(", ")));
}

QString exportToMySql(const MySqlSettings &settings, const QStringList &mapping,
                      const QAbstractItemModel &list)
{
    MySqlConnection connection(settings);
    if (!connection.isOpen())
        return exportError(1, connection.errorText());
    const MySqlRows rows(mapping, list);
    if (rows.columns().isEmpty() || rows.rowCount() == 0)
        return QStringLiteral("Export to MySQL unsuccessful!. Please check field mappings.");

    // One transaction for speed; a table that cannot take one keeps each row
    // as it comes, which is what the committed rows come to as well.
    QSqlDatabase &database = connection.database();
    database.transaction();
    QSqlQuery insert = connection.query();
    QString failure;
    bool undone = false;
    if (!insert.prepare(rows.insertStatement(settings.table))) {
        failure = errorMessage(insert.lastError());
    } else {
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QVariantList values = rows.values(row);
            for (qsizetype i = 0; i < values.size(); ++i)
                insert.bindValue(int(i), values[i]);
            if (!insert.exec()) {
                failure = errorMessage(insert.lastError());
                undone = undidTransaction(insert.lastError(), connection);
                break;
            }
        }
    }
    // The rows before a failing one stay.
    if (!database.commit())
        return noRowKept(failure.isEmpty() ? errorMessage(database.lastError()) : failure);
    if (undone)
        return noRowKept(failure);
    if (!failure.isEmpty())
        return exportError(2, failure);
    return QStringLiteral("Export to MySQL successful!");
}
