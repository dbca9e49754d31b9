#pragma once

#include <QByteArrayView>
#include <QString>

// UTF-8 bytes as text, bytes that are not valid UTF-8 as U+FFFD. A U+FEFF at
// their start stays: in a value it is a character like any other, where
// QString::fromUtf8 would take it for a byte-order mark and drop it.
QString utf8Text(QByteArrayView bytes);
