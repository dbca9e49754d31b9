#pragma once

#include <QString>
#include <QStringView>

// The leading number of a text, "." as the decimal mark whatever the locale:
// leading blanks, a sign, digits, a fraction and an exponent are read as far
// as they go; a text that does not begin with a number gives 0.
double leadingNumber(QStringView text);

// The whole-number part of leadingNumber, truncated toward zero and clamped to
// the range of qint64.
qint64 leadingInteger(QStringView text);

// An integer padded with leading zeros to at least `digits` digits ("0000", "00").
QString zeroPadded(qint64 value, int digits);

// A number after the pattern "0.00": at least one digit before the "." and
// exactly two after it, rounded to the nearest hundredth.
QString twoDecimals(double value);
