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
