#pragma once

#include <QByteArrayView>
#include <functional>

// A table that hands out the whole text of a cell (its Qt::EditRole) as
// UTF-8 pieces, so that a huge one is written out without being held whole
// in any encoding.
class CellPieces
{
public:
    using Take = std::function<bool(QByteArrayView)>;

    virtual ~CellPieces() = default;

    // Hands the text of a cell to `take` in order, in pieces that never split
    // a character; stops as soon as `take` returns false and returns false then.
    virtual bool forEachCellPiece(int row, int column, const Take &take) const = 0;
};
