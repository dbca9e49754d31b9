#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <functional>

// A long text as UTF-8 a piece at a time, so that no whole second copy of it
// is made on the way: the converter reserves three bytes for every character
// of what it converts at once.

// Hands `text` to `take` as UTF-8 pieces of a few thousand characters each,
// never splitting a character; stops as soon as `take` returns false and
// returns false then.
bool forEachUtf8Piece(QStringView text, const std::function<bool(QByteArrayView)> &take);
