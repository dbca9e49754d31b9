#include "EventListModel.h"

#include "TextOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

// The rows of `list` sorted by list column `column`; in file order for a
// column that it does not have.
std::vector<qsizetype> sortedRows(const EventList &list, int column, Qt::SortOrder order)
{
    // From the file's order, so that equal keys keep it in either direction.
    std::vector<qsizetype> rows(size_t(list.rowCount()));
    std::iota(rows.begin(), rows.end(), qsizetype(0));
    if (rows.size() < 2 || column < 0 || column >= list.columns.size())
        return rows;
    const auto sortBy = [&rows, order](const auto &less) {
        std::stable_sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) {
            return order == Qt::DescendingOrder ? less(b, a) : less(a, b);
        });
    };
    if (EventListModel::sortsByNumber(list.columns[column])) {
        std::vector<double> keys(rows.size());
        for (qsizetype row : rows)
            keys[size_t(row)] = list.sortNumber(row, column);
        // Empty cells (NaN) come before every value.
        sortBy([&keys](qsizetype a, qsizetype b) {
            const double x = keys[size_t(a)];
            const double y = keys[size_t(b)];
            return std::isnan(x) ? !std::isnan(y) : (!std::isnan(y) && x < y);
        });
    } else {
        const TextOrder texts(list, column);
        sortBy([&texts](qsizetype a, qsizetype b) { return texts.compare(a, b) < 0; });
    }
    return rows;
}

// Makes each tab and line break a blank: inside a cell, one would split it
// in a spreadsheet. In UTF-8 each is one byte, never part of another
// character, and a cell seldom has any.
void blankBreaks(char *begin, char *end)
{
    for (const char c : {'\t', '\n', '\r'}) {
        for (char *p = begin; (p = static_cast<char *>(std::memchr(p, c, size_t(end - p))));)
            *p++ = ' ';
    }
}

} // namespace

EventListModel::EventListModel(QObject *parent) : QAbstractTableModel(parent) {}

void EventListModel::setList(EventList list, int sortColumn, Qt::SortOrder order)
{
    std::vector<qsizetype> sorted = sortedRows(list, sortColumn, order);
    beginResetModel();
    m_list = std::move(list);
    m_order = std::move(sorted);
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

bool EventListModel::forEachCellPiece(int row, int column, const Take &take) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return true;
    return m_list.forEachCellPiece(m_order[row], column, take);
}

void EventListModel::sort(int column, Qt::SortOrder order)
{
    // All that may run out of memory comes before the rows move.
    std::vector<qsizetype> sorted = sortedRows(m_list, column, order);
    std::vector<int> shownAt(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        shownAt[size_t(sorted[i])] = int(i);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(index.isValid()
                         ? createIndex(shownAt[size_t(m_order[index.row()])], index.column())
                         : index);
    changePersistentIndexList(before, after);
    m_order = std::move(sorted);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QByteArray EventListModel::rowsText(QList<int> rows) const
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QByteArray text;
    for (int row : std::as_const(rows)) {
        if (row < 0 || row >= rowCount())
            continue;
        for (int column = 0; column < columnCount(); ++column) {
            if (column > 0)
                text += '\t';
            const qsizetype at = text.size();
            m_list.appendCell(text, m_order[row], column);
            blankBreaks(text.data() + at, text.data() + text.size());
        }
        text += '\n';
    }
    return text;
}
