#include "Utf8Pieces.h"

#include <algorithm>

namespace {

constexpr qsizetype pieceSize = 16 * 1024;

} // namespace

bool forEachUtf8Piece(QStringView text, const std::function<bool(QByteArrayView)> &take)
{
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = std::min(at + pieceSize, text.size());
        // A character of two halves is converted whole.
        if (end < text.size() && text[end - 1].isHighSurrogate())
            --end;
        if (!take(text.sliced(at, end - at).toUtf8()))
            return false;
        at = end;
    }
    return true;
}
