#pragma once

#include "EventList.h"

#include <QString>
#include <vector>

// The order in which the list sorts the texts of one column: that of their
// case-folded forms (QString::toCaseFolded) compared unit by unit, as
// QString's operator< compares them. Each row keeps the folded form of its
// text's first keyBytes bytes; only rows whose keys are alike and go on are
// compared further, piece by piece from their whole texts, so that no text is
// ever held whole a second time, folded or not.
class TextOrder
{
public:
    TextOrder(const EventList &list, int listColumn);

    // Less than, equal to or greater than 0 as the text of row `a` comes
    // before, with or after that of row `b`.
    int compare(qsizetype a, qsizetype b) const;

    static constexpr qsizetype keyBytes = 256;

private:
    struct Key
    {
        qsizetype begin = 0; // in m_units
        qsizetype size = 0;
        qsizetype bytes = 0; // of the text, folded into the key
        bool whole = false;  // the key is the whole text
        // The whole text where the kept lines hold it as it stands; empty
        // when it is made apart from them, or whole in the key.
        QByteArrayView text;
    };
    // The bytes of the text of `row` after those in its key.
    QByteArrayView rest(qsizetype row, const Key &key, EventList::CellBuffer &buffer) const;

    const EventList &m_list;
    int m_column;
    QString m_units; // the keys one after the other
    std::vector<Key> m_keys;
    // The texts of two rows compared whole, one in each.
    mutable EventList::CellBuffer m_first;
    mutable EventList::CellBuffer m_second;
};
