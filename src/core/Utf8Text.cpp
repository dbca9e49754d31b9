#include "Utf8Text.h"

#include <QStringDecoder>
#include <cstring>

QString utf8Text(QByteArrayView bytes)
{
    // QString::fromUtf8 is faster on short texts and alike but for the mark.
    if (bytes.size() < 3 || std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) != 0)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}
