#pragma once

#include "MySqlConnection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class QAbstractItemModel;

// The MySQL row export of the main window's list: one table row per list
// row, each list column into the table column that its event column's
// mapping entry names, with the hours unit and the extra fields' chosen
// values. The list is read through its roles (ListRole): headings by
// EventColumnRole, dates and times by MomentRole, hours by HoursRole, other
// cells by their whole text (Qt::EditRole).

// The error (0) text when a mapped event column is hidden (its show flag not
// above 0), so that nothing may be exported; else the empty text.
QString checkShownColumns(const QStringList &mapping, const QList<qint64> &colStatus);

// The table columns and values of the list's rows under a mapping. The
// columns are the same for every row, so one prepared insert serves them all.
class MySqlRows
{
public:
    MySqlRows(const QStringList &mapping, const QAbstractItemModel &list);

    // Names in the order they were first mapped; empty when no list column
    // is mapped, so that no row is inserted.
    const QStringList &columns() const { return m_columns; }
    int rowCount() const;
    // One value per column: a QString, or a null QVariant for SQL NULL (an
    // event without an end has no end moment and no hours).
    QVariantList values(int row) const;

    // "INSERT INTO `table` (`a`, `b`) VALUES (?, ?)" for these columns.
    QString insertStatement(const QString &table) const;

private:
    enum class Kind
    {
        Text,
        Moment,
        Hours,
    };
    struct Source
    {
        int listColumn;
        Kind kind;
    };
    struct Column
    {
        QList<Source> sources;
        std::optional<QString> fixed; // the unit or a chosen value, in place of the sources
    };

    int columnIndex(const QString &name);
    std::optional<QString> cellValue(int row, const Source &source) const;

    const QAbstractItemModel &m_list;
    bool m_hundredths = false;
    QStringList m_columns;
    QList<Column> m_sources;
};

// Inserts the rows into settings.table on a connection of its own, inside one
// transaction committed after the last row or right after the first failing
// insert, so that the rows before a failure stay. Returns the message to
// show; after a failure it names the list row that failed and what stays in
// the table, as far as that is known.
QString exportToMySql(const MySqlSettings &settings, const QStringList &mapping,
                      const QAbstractItemModel &list, const MySqlTimeouts &timeouts = {});
