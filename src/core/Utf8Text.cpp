#include "Utf8Text.h"

QString utf8Text(QByteArrayView bytes)
{
    QStringDecoder decoder = utf8Decoder();
    return decoder.decode(bytes);
}

QStringDecoder utf8Decoder()
{
    return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                    QStringDecoder::Flag::Stateless);
}
