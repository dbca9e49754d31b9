#include "EventListView.h"

#include "EventListHeader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <memory>
#include <new>

namespace {

// UTF-8 bytes ready for a paste into another program: text converted only
// when that program asks would run out of memory outside any handler.
std::unique_ptr<QMimeData> readyText(const QByteArray &bytes)
{
    auto ready = std::make_unique<QMimeData>();
    ready->setData(QStringLiteral("text/plain;charset=utf-8"), bytes);
    ready->setData(QStringLiteral("text/plain"), bytes);
    return ready;
}

} // namespace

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

void EventListView::setList(EventList list, int column)
{
    const int sorted = column >= 0 && column < list.columns.size() ? column : -1;
    m_list->setList(std::move(list), sorted, Qt::AscendingOrder);
    m_sortColumn = sorted;
    m_sortOrder = Qt::AscendingOrder;
    markSorted();
}

void EventListView::sortBy(int column, Qt::SortOrder order)
{
    // Also when the rows stay as they were: a click has marked its heading.
    const auto mark = qScopeGuard([this] { markSorted(); });
    const int sorted = column >= 0 && column < m_list->columnCount() ? column : -1;
    m_list->sort(sorted, order);
    m_sortColumn = sorted;
    m_sortOrder = order;
}

void EventListView::markSorted()
{
    horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
}

QByteArray EventListView::selectedRowsText() const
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
        event->accept();
        bool copied = true;
        try {
            std::unique_ptr<QMimeData> ready = readyText(selectedRowsText());
            QGuiApplication::clipboard()->setMimeData(ready.release());
        } catch (const std::bad_alloc &) {
            copied = false;
        }
        if (!copied)
            emit copyLackedMemory();
        return;
    }
    QTableView::keyPressEvent(event);
}
