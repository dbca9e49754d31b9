#include "Utf8Pieces.h"

#include <algorithm>

namespace {

constexpr qsizetype pieceSize = 16 * 1024;

// The bytes that `text` takes as UTF-8, at most a few more.
qsizetype utf8Size(QStringView text)
{
    qsizetype size = 0;
    for (const QChar c : text)
        size += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
    return size;
}

} // namespace

bool forEachUtf8Piece(QStringView text, const std::function<bool(QByteArray)> &take)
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

QByteArray toUtf8InPieces(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(utf8Size(text));
    forEachUtf8Piece(text, [&bytes](const QByteArray &piece) {
        bytes += piece;
        return true;
    });
    return bytes;
}
