#pragma once

#include "EventList.h"

#include <QString>
#include <memory>
#include <vector>

// The order in which the list sorts the texts of one column: that of their
// case-folded forms (QString::toCaseFolded) compared unit by unit, as
// QString's operator< compares them. Each row keeps the folded form of its
// text's first keyBytes bytes; only rows whose keys are alike and go on are
// compared further, piece by piece from their whole texts. So no text is
// folded whole, and none is copied where the kept lines hold it as it stands.
class TextOrder
{
public:
    TextOrder(const EventList &list, int listColumn);

    // Less than, equal to or greater than 0 as the text of row `a` comes
    // before, with or after that of row `b`.
    int compare(qsizetype a, qsizetype b) const;

    static constexpr qsizetype keyBytes = 256;

private:
    // Small, as the sort reads one for every comparison.
    struct Key
    {
        const QChar *units = nullptr;
        quint16 size = 0;
        quint16 bytes = 0;  // of the text, folded into the key
        bool whole = false; // the key is the whole text
    };
    static_assert(keyBytes <= 0xFFFF);
    // The bytes of the text of `row` after those in its key.
    QByteArrayView rest(qsizetype row, EventList::CellBuffer &buffer) const;

    const EventList &m_list;
    int m_column;
    // The keys one after the other, in blocks of a size that the heap hands
    // out again: a later sort finds them in memory already in use.
    std::vector<std::unique_ptr<QChar[]>> m_blocks;
    std::vector<Key> m_keys;
    // By row, a text that goes on after its key where the kept lines hold it
    // as it stands; empty for one made apart from them.
    std::vector<QByteArrayView> m_texts;
    // The texts of two rows compared whole, one in each.
    mutable EventList::CellBuffer m_first;
    mutable EventList::CellBuffer m_second;
};
