#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <functional>

// UTF-8 bytes as text, bytes that are not valid UTF-8 as U+FFFD. A U+FEFF at
// their start stays: in a value it is a character like any other, where
// QString::fromUtf8 would take it for a byte-order mark and drop it.
QString utf8Text(QByteArrayView bytes);

// A decoder that decodes as utf8Text does, into a buffer of one's own.
QStringDecoder utf8Decoder();

// UTF-8 bytes given a piece at a time, handed on as the UTF-8 of utf8Text()
// of them all, so that a huge text is never held whole in any encoding:
// valid bytes as they are, others mended to U+FFFD. A piece may end inside
// a character; its end waits for the next piece.
class Utf8Mending
{
public:
    using Take = std::function<bool(QByteArray)>;

    // Each stops as soon as `take` returns false and returns false then.
    bool add(QByteArrayView piece, const Take &take);
    // Hands on what still waits.
    bool finish(const Take &take);

private:
    QByteArray m_open; // bytes after the last place where decoding may stop
};
