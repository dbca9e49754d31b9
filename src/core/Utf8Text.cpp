#include "Utf8Text.h"

#include <cstring>

QString utf8Text(QByteArrayView bytes)
{
    // QString::fromUtf8 is faster on short texts and alike but for the mark.
    if (bytes.size() < 3 || std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) != 0)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder = utf8Decoder();
    return decoder.decode(bytes);
}

QStringDecoder utf8Decoder()
{
    return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                    QStringDecoder::Flag::Stateless);
}

namespace {

// The bytes of the longest start of `bytes` after which decoding them apart
// gives what decoding them whole does: one that ends after a plain ASCII byte
// or after a valid character of several bytes. Neither byte can continue a
// character left open before it, so that one is mended as it is whole.
qsizetype settledUtf8Size(QByteArrayView bytes)
{
    for (qsizetype at = bytes.size(); at > 0; --at) {
        const auto lead = uchar(bytes[at - 1]);
        if (lead < 0x80)
            return at;
        if (lead < 0xC0)
            continue;
        const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (at - 1 + length <= bytes.size() && bytes.sliced(at - 1, length).isValidUtf8())
            return at - 1 + length;
    }
    return 0;
}

bool takeMended(QByteArrayView bytes, const Utf8Mending::Take &take)
{
    if (bytes.isEmpty())
        return true;
    return take(bytes.isValidUtf8() ? bytes.toByteArray() : utf8Text(bytes).toUtf8());
}

} // namespace

bool Utf8Mending::add(QByteArrayView piece, const Take &take)
{
    // Only the new piece is searched, so that bytes that never settle are
    // looked at once.
    const qsizetype settled = settledUtf8Size(piece);
    if (settled == 0) {
        m_open += piece;
        return true;
    }
    QByteArray open = std::exchange(m_open, piece.sliced(settled).toByteArray());
    if (open.isEmpty())
        return takeMended(piece.first(settled), take);
    open += piece.first(settled);
    return takeMended(open, take);
}

bool Utf8Mending::finish(const Take &take)
{
    return takeMended(std::exchange(m_open, QByteArray()), take);
}
