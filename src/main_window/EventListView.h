#pragma once

#include "EventListModel.h"

#include <QTableView>

// The list box of the main window: a heading row, uniform rows, several rows
// selectable, sorted by a click on a heading (again: the other direction).
class EventListView : public QTableView
{
    Q_OBJECT

public:
    explicit EventListView(QWidget *parent = nullptr);

    EventListModel *list() const { return m_list; }

    // Widths in points, "56,72,..." by list column.
    void setColumnWidths(const QString &widths);
    // Shows the rows of `list` sorted by `column` ascending and marks its
    // heading, as sortBy does.
    void setList(EventList list, int column);
    // Sorts by `column` and marks its heading; a column that the list does not
    // have sorts nothing and marks none. When memory runs out
    // (std::bad_alloc), the rows and the marked heading stay as they were.
    void sortBy(int column, Qt::SortOrder order);

    // The selected rows as tab-separated lines, in UTF-8.
    QByteArray selectedRowsText() const;

signals:
    // Copy ran out of memory: the clipboard holds what it held.
    void copyLackedMemory();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Marks the heading of the column that the rows are sorted by.
    void markSorted();

    EventListModel *m_list;
    // What the rows are sorted by: a click marks its heading before they are.
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
