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
    // Sorts by `column` and marks its heading; a column that the list does not
    // have sorts nothing and marks none.
    void sortBy(int column, Qt::SortOrder order);

    // The selected rows as tab-separated lines.
    QString selectedRowsText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    EventListModel *m_list;
};
