#include "MySqlExport.h"

#include "Date.h"
#include "EventColumn.h"
#include "ListRole.h"
#include "MatchEntry.h"
#include "MySqlExportFailure.h"
#include "MySqlIdentifier.h"
#include "MySqlStatement.h"
#include "Numbers.h"

#include <QAbstractItemModel>

namespace {

// "YYYY-MM-DD HH:MM:00" of a moment given as Date::totalSeconds.
QString sqlMinute(double totalSeconds)
{
    const Date moment = Date::fromTotalSeconds(totalSeconds);
    return moment.sqlDate() + u' ' + zeroPadded(moment.hour(), 2) + u':' +
           zeroPadded(moment.minute(), 2) + QStringLiteral(":00");
}

// Whether the table's engine has transactions, as the server tells it.
Transactions tableTransactions(MySqlConnection &connection, const MySqlSettings &settings)
{
    MySqlStatement engine(connection);
    if (!engine.prepare(QStringLiteral(
            "SELECT e.transactions FROM information_schema.tables t JOIN "
            "information_schema.engines e ON e.engine = t.engine WHERE t.table_schema = ? AND "
            "t.table_name = ?")) ||
        !engine.execute({settings.database, settings.table}) || !engine.next())
        return Transactions::Unknown;
    return engine.text(0) == u"YES" ? Transactions::Yes : Transactions::No;
}

// Whether the server undid the whole transaction with the failure of
// `insert`, not only the failing statement: a deadlock, or a lock wait when
// the server is set to undo the transaction on it.
bool undidTransaction(const MySqlStatement &insert, MySqlConnection &connection)
{
    if (insert.errorCode() == 1213)
        return true;
    if (insert.errorCode() != 1205)
        return false;
    MySqlStatement setting(connection);
    return setting.prepare(QStringLiteral("SELECT @@innodb_rollback_on_timeout")) &&
           setting.execute() && setting.next() && setting.text(0) == u"1";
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
    return m_list.data(index, Qt::EditRole).toString();
}

QVariantList MySqlRows::values(int row) const
{
    QVariantList values;
    values.reserve(m_sources.size());
    for (const Column &column : m_sources) {
        if (column.fixed) {
            values.append(*column.fixed);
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
        values.append(joined ? QVariant(*joined) : QVariant());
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
                      const QAbstractItemModel &list, const MySqlTimeouts &timeouts)
{
    MySqlConnection connection(settings, timeouts);
    if (!connection.isOpen())
        return exportError(1, connection.errorText());
    const MySqlRows rows(mapping, list);
    if (rows.columns().isEmpty() || rows.rowCount() == 0)
        return QStringLiteral("Export to MySQL unsuccessful!. Please check field mappings.");
    MySqlExportFailure failure;
    failure.transactions = tableTransactions(connection, settings);

    // One transaction for speed, committed after the last row or right after
    // the first failing insert, so that the rows before a failure stay. The
    // insert is prepared once; each row then costs one round trip.
    MySqlStatement insert(connection);
    bool allInserted = false;
    if (!connection.run(QStringLiteral("START TRANSACTION"))) {
        failure.error = connection.errorText();
    } else if (!insert.prepare(rows.insertStatement(settings.table))) {
        failure.error = insert.errorText();
    } else {
        failure.step = ExportStep::Row;
        for (; failure.inserted < rows.rowCount(); ++failure.inserted) {
            if (!insert.execute(rows.values(failure.inserted))) {
                failure.error = insert.errorText();
                break;
            }
        }
        allInserted = failure.inserted == rows.rowCount();
    }

    // A failed commit: refused by a server that still answers, or lost on its way.
    const auto commitFailed = [&connection] {
        return connection.answers() ? AfterFailure::CommitRefused : AfterFailure::CommitLost;
    };
    if (allInserted) {
        if (connection.commit())
            return QStringLiteral("Export to MySQL successful!");
        failure.step = ExportStep::Commit;
        failure.error = connection.errorText();
        failure.after = commitFailed();
    } else if (!connection.answers()) {
        failure.after = AfterFailure::Lost;
    } else if (undidTransaction(insert, connection)) {
        failure.after = AfterFailure::Undone;
    } else {
        // The rows before the failing one stay.
        failure.after = connection.commit() ? AfterFailure::Committed : commitFailed();
    }
    return failedExportMessage(failure);
}
