#include "EventListView.h"

#include "EventListHeader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>

EventListView::EventListView(QWidget *parent) : QTableView(parent), m_list(new EventListModel(this))
{
    setHorizontalHeader(new EventListHeader(this));
    setModel(m_list);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the window's next control; with many rows the
    // rest of the window would be out of the keyboard's reach.
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView *rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(22);

    QHeaderView *headings = horizontalHeader();
    headings->setSectionResizeMode(QHeaderView::Interactive);
    headings->setSectionsClickable(true);
    headings->setSortIndicatorShown(true);
    headings->setSortIndicator(-1, Qt::AscendingOrder);
    headings->setHighlightSections(false);
    headings->setStretchLastSection(false);
}

void EventListView::setColumnWidths(const QString &widths)
{
    const QStringList parts = widths.split(u',', Qt::SkipEmptyParts);
    for (int column = 0; column < parts.size() && column < m_list->columnCount(); ++column)
        setColumnWidth(column, parts[column].trimmed().toInt());
}

void EventListView::sortBy(int column, Qt::SortOrder order)
{
    const bool exists = column >= 0 && column < m_list->columnCount();
    horizontalHeader()->setSortIndicator(exists ? column : -1, order);
    m_list->sort(exists ? column : -1, order);
}

QString EventListView::selectedRowsText() const
{
    QList<int> rows;
    const QModelIndexList selected = selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    return m_list->rowsText(rows);
}

void EventListView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(selectedRowsText());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
