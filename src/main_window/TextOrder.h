#pragma once

#include "EventList.h"

#include <QString>
#include <memory>
#include <vector>

// The order in which the list sorts the texts of one column: that of their
// case-folded forms (QString::toCaseFolded) compared unit by unit, as
// QString's operator< compares them. Each row keeps the cleaned and folded
// form of at most the first keyBytes bytes of its text as written; only rows
// whose keys are alike and go on are compared further, piece by piece from
// their whole texts, cleaned as they are read. So no text is cleaned or
// folded whole, and none is copied where the kept lines hold it as written.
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
        quint16 bytes = 0;    // of the written text, cleaned into the key
        bool whole = false;   // the key is the whole text
        bool atStart = false; // cleaned, those bytes came to nothing
    };
    static_assert(keyBytes <= 0xFFFF);
    // The written bytes of the text of `row` after those in its key.
    QByteArrayView rest(qsizetype row, EventList::CellBuffer &buffer) const;

    const EventList &m_list;
    int m_column;
    TextClean m_clean = TextClean::AsWritten;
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
