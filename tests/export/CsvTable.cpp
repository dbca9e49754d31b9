#include "CsvTable.h"

#include "Utf8Pieces.h"

#include <QTest>

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.size()) - 1;
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || m_table.isEmpty() ? 0 : int(m_table.first().size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid())
        return {};
    return m_table.at(index.row() + 1).at(index.column());
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return m_table.first().at(section);
}

bool TableModel::forEachCellPiece(int row, int column, const Take &take) const
{
    return forEachUtf8Piece(m_table.at(row + 1).at(column), take);
}

Table readCsv(const QByteArray &csv)
{
    const QString text = QString::fromUtf8(csv);
    Table records;
    QStringList record;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == u'\n') {
            records.append(record);
            record.clear();
            ++i;
            continue;
        }
        if (text.at(i) != u'"') {
            QTest::qFail(qPrintable(QStringLiteral("no opening quote at %1").arg(i)), __FILE__,
                         __LINE__);
            return records;
        }
        QString field;
        for (++i;; ++i) {
            if (i >= text.size()) {
                QTest::qFail("unterminated field", __FILE__, __LINE__);
                return records;
            }
            if (text.at(i) != u'"') {
                field += text.at(i);
            } else if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else {
                break;
            }
        }
        ++i;
        if (i >= text.size() || text.at(i) != u';') {
            QTest::qFail(qPrintable(QStringLiteral("no \";\" after the field at %1").arg(i)),
                         __FILE__, __LINE__);
            return records;
        }
        ++i;
        record.append(field);
    }
    if (!record.isEmpty())
        QTest::qFail("the last line has no line feed", __FILE__, __LINE__);
    return records;
}

Table modelTable(const QAbstractItemModel &model)
{
    Table table;
    QStringList headings;
    for (int c = 0; c < model.columnCount(); ++c)
        headings.append(model.headerData(c, Qt::Horizontal).toString());
    table.append(headings);
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row.append(model.data(model.index(r, c), Qt::EditRole).toString());
        table.append(row);
    }
    return table;
}
