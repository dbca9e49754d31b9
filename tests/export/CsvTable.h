#pragma once

#include "CellPieces.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QStringList>

// A table as lists of texts: a small list model for writing, which hands out
// its cells' texts in pieces as the CSV export takes them, and a strict
// reader of the written CSV (fields in double quotes, each followed by ";",
// "" for a quote inside, records ended by a line feed).
using Table = QList<QStringList>;

class TableModel : public QAbstractTableModel, public CellPieces
{
public:
    // The first row holds the headings.
    explicit TableModel(Table table) : m_table(std::move(table)) {}

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool forEachCellPiece(int row, int column, const Take &take) const override;

private:
    Table m_table;
};

// The records of `csv`; on malformed input it fails the current test and
// returns what it read so far.
Table readCsv(const QByteArray &csv);

// The list rows of a model: its headings first, then its rows, each cell its
// whole text (Qt::EditRole).
Table modelTable(const QAbstractItemModel &model);
