#pragma once

#include "CellPieces.h"
#include "EventList.h"
#include "ListRole.h"

#include <QAbstractTableModel>
#include <vector>

// The main window's event list: the rows of one rebuild, shown in the order of
// the last sort. Rows come in whole by setList and are never copied. Besides
// the displayed text, which cuts a long cell short, it answers the whole text
// (Qt::EditRole), also as UTF-8 pieces, and the roles of ListRole.
class EventListModel : public QAbstractTableModel, public CellPieces
{
    Q_OBJECT

public:
    explicit EventListModel(QObject *parent = nullptr);

    // Columns, headings and rows of `list`, sorted by list column
    // `sortColumn` (in its order for a column that it does not have). They are
    // sorted before they replace the rows shown: when memory runs out
    // (std::bad_alloc) the model stays as it was.
    void setList(EventList list, int sortColumn = -1, Qt::SortOrder order = Qt::AscendingOrder);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Sorts the rows by one list column; a column that the list does not have
    // brings back the file's order. When memory runs out (std::bad_alloc) the
    // rows stay in the order they were.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The heading of a list column and the whole text of a cell in the shown order.
    QString heading(int column) const;
    QString cell(int row, int column) const;
    bool forEachCellPiece(int row, int column, const Take &take) const override;

    // `rows` (shown positions) in the shown order as lines of tab-separated
    // cells, for pasting into a spreadsheet, in UTF-8.
    QByteArray rowsText(QList<int> rows) const;

    // Whether an EventColumn sorts by its value rather than its text.
    static bool sortsByNumber(int eventColumn);

private:
    EventList m_list;
    std::vector<qsizetype> m_order; // shown position -> row of m_list
};
