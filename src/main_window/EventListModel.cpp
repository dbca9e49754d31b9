#include "EventListModel.h"

#include <algorithm>
#include <cmath>
#include <numeric>

EventListModel::EventListModel(QObject *parent) : QAbstractTableModel(parent) {}

void EventListModel::setList(EventList list)
{
    beginResetModel();
    m_list = std::move(list);
    m_order.resize(m_list.rowCount());
    std::iota(m_order.begin(), m_order.end(), qsizetype(0));
    endResetModel();
}

int EventListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int EventListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_list.columns.size());
}

bool EventListModel::sortsByNumber(int eventColumn)
{
    switch (eventColumn) {
    case LineNo:
    case FromDate:
    case StartAt:
    case ToDate:
    case EndAt:
    case Hours:
        return true;
    default:
        return false;
    }
}

QVariant EventListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const qsizetype row = m_order[index.row()];
    if (role == Qt::DisplayRole)
        return m_list.shownCell(row, index.column());
    if (role == Qt::EditRole)
        return m_list.cell(row, index.column());
    const int column = m_list.columns.value(index.column());
    const auto number = [&]() -> QVariant {
        const double value = m_list.sortNumber(row, index.column());
        return std::isnan(value) ? QVariant() : QVariant(value);
    };
    switch (role) {
    case SortKeyRole:
        return sortsByNumber(column) ? number() : textKey(row, index.column());
    case MomentRole:
        return column == FromDate || column == StartAt || column == ToDate || column == EndAt
                   ? number()
                   : QVariant();
    case HoursRole:
        return column == Hours ? number() : QVariant();
    default:
        return {};
    }
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_list.headings.value(section);
    if (role == EventColumnRole)
        return m_list.columns.value(section);
    return {};
}

QString EventListModel::heading(int column) const
{
    return m_list.headings.value(column);
}

QString EventListModel::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return m_list.cell(m_order[row], column);
}

QString EventListModel::textKey(qsizetype row, int column) const
{
    return m_list.cell(row, column).toCaseFolded();
}

std::vector<qsizetype> EventListModel::sortedRows(int column, Qt::SortOrder order) const
{
    // From the file's order, so that equal keys keep it in either direction.
    std::vector<qsizetype> rows = m_order;
    std::sort(rows.begin(), rows.end());
    if (column < 0 || column >= columnCount())
        return rows;
    const bool descending = order == Qt::DescendingOrder;
    if (sortsByNumber(m_list.columns[column])) {
        std::vector<double> keys(m_list.rowCount());
        for (qsizetype row : rows)
            keys[row] = m_list.sortNumber(row, column);
        // Empty cells (NaN) come before every value.
        const auto less = [&keys](qsizetype a, qsizetype b) {
            const double x = keys[a];
            const double y = keys[b];
            return std::isnan(x) ? !std::isnan(y) : (!std::isnan(y) && x < y);
        };
        std::stable_sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) {
            return descending ? less(b, a) : less(a, b);
        });
    } else {
        std::vector<QString> keys(m_list.rowCount());
        for (qsizetype row : rows)
            keys[row] = textKey(row, column);
        std::stable_sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) {
            return descending ? keys[b] < keys[a] : keys[a] < keys[b];
        });
    }
    return rows;
}

void EventListModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<qsizetype> sorted = sortedRows(column, order);
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        std::vector<int> shownAt(m_list.rowCount(), -1);
        for (size_t i = 0; i < sorted.size(); ++i)
            shownAt[sorted[i]] = int(i);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &index : before)
            after.append(index.isValid()
                             ? createIndex(shownAt[m_order[index.row()]], index.column())
                             : index);
        changePersistentIndexList(before, after);
    }
    m_order = std::move(sorted);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString EventListModel::rowsText(QList<int> rows) const
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QString text;
    for (int row : std::as_const(rows)) {
        if (row < 0 || row >= rowCount())
            continue;
        for (int column = 0; column < columnCount(); ++column) {
            if (column > 0)
                text += u'\t';
            // A tab or line break inside a cell would split it in a spreadsheet.
            QString value = cell(row, column);
            for (QChar &c : value) {
                if (c == u'\t' || c == u'\n' || c == u'\r')
                    c = u' ';
            }
            text += value;
        }
        text += u'\n';
    }
    return text;
}
